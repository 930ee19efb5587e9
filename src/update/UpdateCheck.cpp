/*
 * Turns a downloaded update.ini into an UpdateDecision without fetching or showing anything
 * itself. Catalogue and program are judged separately, so a refresh can be asked for even when
 * there is no new program version. For an installed program the decision then goes through
 * WithoutInstaller, which replaces the offer.
 */
#include "update/UpdateCheck.h"

#include "settings/IniFile.h"

namespace xyf {

UpdateState StateForCheck(bool manual) { return manual ? UpdateState::Manual : UpdateState::StartUp; }

std::string UpdateInfoAddress(const std::string& homeSite) { return homeSite + kUpdateInfoFile; }

UpdateDecision EvaluateUpdateInfo(const std::string& updateIniPath,
                                  const std::string& catalogueVersion, long ownVersion,
                                  UpdateState state) {
    const IniFile info(updateIniPath);
    UpdateDecision d;

    const std::string siteCatalogue = info.ReadString("Game", "Version");
    // Any difference counts, so an older catalogue on the site also triggers a refresh; an empty
    // version does not.
    if (!siteCatalogue.empty() && siteCatalogue != catalogueVersion)
        d.refreshCatalogueFrom = info.ReadString("Game", "Download");

    const long newest = info.ReadInteger("Main", "Version", 0);
    // An idle state means no check is waiting for this answer: stay silent.
    if (newest <= 0 || newest <= ownVersion || state == UpdateState::Idle) {
        d.sayNoNewVersion = state == UpdateState::Manual;
        d.nextState = UpdateState::Idle;
        return d;
    }
    d.offerInstallerFrom = info.ReadString("Main", "Download");
    d.nextState = state;
    return d;
}

UpdateDecision WithoutInstaller(UpdateDecision decision) {
    if (!decision.offerInstallerFrom) return decision;
    decision.offerInstallerFrom.reset();
    // Must be read before nextState is overwritten: with an offer it still holds the check's own
    // state, so a start-up check stays silent.
    decision.sayUpdateBySystem = decision.nextState == UpdateState::Manual;
    decision.nextState = UpdateState::Idle;
    return decision;
}

}  // namespace xyf
