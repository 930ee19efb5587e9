// Web-process side of login capture and auto-fill. WebKit loads this library into each web
// process of our browser controls. It walks the INPUT elements of the top document and of every
// frame (cross-origin ones included: they live in this process) on request of the control.
//
// All DOM work runs in a private script world through one fixed helper script: the page cannot
// see or replace it, and no page data ever becomes script text.
#include <webkit2/webkit-web-extension.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/ExtensionMessages.h"
#include "host/LoginWalk.h"
#include "protocol/SiteOrigin.h"

namespace {

// The outer parentheses make this an expression, so evaluating it yields the object whose
// functions CallHelper invokes by name. submit goes through the prototype because a form control
// named "submit" would hide the form's own method; called this way, it runs no submit handlers and
// no validation. frameIndex looks at the first 100 frames at most and gives -1 for frames nested
// deeper than one level.
constexpr char kHelperScript[] = R"JS(({
  isHtml: function () { return document instanceof HTMLDocument; },
  inputs: function () { return Array.prototype.slice.call(document.getElementsByTagName('INPUT')); },
  describe: function (e) { return [String(e.type), String(e.value), String(e.name), e.form !== null]; },
  focus: function (e) { e.focus(); },
  submit: function (e) { var f = e.form; if (f) HTMLFormElement.prototype.submit.call(f); },
  frameIndex: function () {
    if (window === window.top) return -2;
    if (window.parent !== window.top) return -1;
    var top = window.top, n = Math.min(top.length, 100);
    for (var i = 0; i < n; i++) if (top[i] === window) return i;
    return -1;
  }
}))JS";

// Set once in webkit_web_extension_initialize, before the signals are connected, and used by each
// FrameDocument to get its script context.
WebKitScriptWorld* g_world = nullptr;

// Every frame seen in this process, by page. WebKit offers no list of a page's frames, so they
// are collected as their window objects are made; weak references drop the ones that are gone.
struct KnownFrame {
    guint64 page = 0;
    guint64 id = 0;
    GWeakRef frame;
};
// The entries are held by pointer because a GWeakRef must not move in memory once initialised;
// when the vector grows, only the pointers move.
std::vector<std::unique_ptr<KnownFrame>> g_frames;

void PruneFrames() {
    std::erase_if(g_frames, [](const std::unique_ptr<KnownFrame>& known) {
        // g_weak_ref_get returns a new strong reference, or null once the frame is gone, so a live
        // frame has to be released again here.
        GObject* frame = static_cast<GObject*>(g_weak_ref_get(&known->frame));
        if (frame) {
            g_object_unref(frame);
            return false;
        }
        // The weak reference is cleared before erase_if frees the memory it lives in.
        g_weak_ref_clear(&known->frame);
        return true;
    });
}

void OnWindowObjectCleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    const guint64 pageId = webkit_web_page_get_id(page);
    const guint64 frameId = webkit_frame_get_id(frame);
    // Pruning comes first so that the search below compares against living frames only. The signal
    // comes again for a frame that loads another document, and such a frame must not be listed
    // twice.
    PruneFrames();
    for (const auto& known : g_frames)
        if (known->page == pageId && known->id == frameId) return;
    auto known = std::make_unique<KnownFrame>();
    known->page = pageId;
    known->id = frameId;
    g_weak_ref_init(&known->frame, frame);
    g_frames.push_back(std::move(known));
}

// Calls helper.name(arg) and drops any exception; nullptr when the call failed.
JSCValue* CallHelper(JSCContext* context, JSCValue* helper, const char* name, JSCValue* arg = nullptr) {
    // The arguments are pairs of type and value, ended by G_TYPE_NONE.
    JSCValue* result = arg ? jsc_value_object_invoke_method(helper, name, JSC_TYPE_VALUE, arg, G_TYPE_NONE)
                           : jsc_value_object_invoke_method(helper, name, G_TYPE_NONE);
    // An exception left on the context would make the next call's check take it for its own
    // failure.
    if (jsc_context_get_exception(context)) {
        jsc_context_clear_exception(context);
        if (result) g_object_unref(result);
        return nullptr;
    }
    return result;
}

std::string ToString(JSCValue* value) {
    if (!value) return {};
    gchar* text = jsc_value_to_string(value);
    // The text is copied into a std::string so that the GLib buffer can be freed here; a null text
    // becomes an empty string.
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// One frame's document, seen through the private world.
class FrameDocument final : public xyf::LoginDocument {
public:
    explicit FrameDocument(WebKitFrame* frame)
        : context_(webkit_frame_get_js_context_for_script_world(frame, g_world)) {
        // The frame's address as the engine has it; the page's scripts cannot set it to
        // another site.
        const char* uri = webkit_frame_get_uri(frame);
        origin_ = xyf::SiteOriginOf(uri ? uri : "");
        if (!context_) return;
        // The length -1 says that the script ends at its null byte.
        helper_ = jsc_context_evaluate(context_, kHelperScript, -1);
        if (jsc_context_get_exception(context_) || !helper_ || !jsc_value_is_object(helper_)) {
            jsc_context_clear_exception(context_);
            // A null helper_ is the mark of an unusable document. PageDocuments tests Usable()
            // before it calls any other method, since those pass helper_ on unchecked.
            g_clear_object(&helper_);
        }
    }
    ~FrameDocument() override {
        // The object owns one reference to each input, to the helper and to the context; copying
        // is deleted because a copy would release them a second time.
        for (JSCValue* e : inputs_) g_object_unref(e);
        g_clear_object(&helper_);
        g_clear_object(&context_);
    }
    FrameDocument(const FrameDocument&) = delete;
    FrameDocument& operator=(const FrameDocument&) = delete;

    bool Usable() const { return helper_ != nullptr; }

    // -2 top document, 0..99 a frame of the top document, -1 anything else.
    int FrameIndex() {
        JSCValue* index = CallHelper(context_, helper_, "frameIndex");
        // A failed call or an answer that is no number counts as -1, which makes PageDocuments
        // leave out a frame other than the main one.
        const int value = index && jsc_value_is_number(index) ? jsc_value_to_int32(index) : -1;
        if (index) g_object_unref(index);
        return value;
    }

    bool IsHtml() override {
        JSCValue* html = CallHelper(context_, helper_, "isHtml");
        const bool value = html && jsc_value_to_boolean(html);
        if (html) g_object_unref(html);
        // The inputs are collected here, so InputCount() is 0 and no index is valid until IsHtml()
        // has returned true. Calling it again takes a new snapshot and may change what an index
        // means.
        if (value) LoadInputs();
        return value;
    }

    std::string Origin() override { return origin_; }

    std::size_t InputCount() override { return inputs_.size(); }

    xyf::LoginInput Input(std::size_t index) override {
        xyf::LoginInput input;
        JSCValue* described = CallHelper(context_, helper_, "describe", inputs_.at(index));
        if (!described || !jsc_value_is_array(described)) {
            if (described) g_object_unref(described);
            // A field that cannot be described comes back as a default LoginInput and keeps its
            // place, so the other indexes stay right.
            return input;
        }
        // This order must match the array that describe returns in the helper script: type, value,
        // name, then at index 3 whether the element has a form.
        std::string* texts[] = {&input.type, &input.value, &input.name};
        for (guint i = 0; i < 3; ++i) {
            JSCValue* part = jsc_value_object_get_property_at_index(described, i);
            *texts[i] = ToString(part);
            g_object_unref(part);
        }
        JSCValue* inForm = jsc_value_object_get_property_at_index(described, 3);
        input.inForm = jsc_value_to_boolean(inForm);
        g_object_unref(inForm);
        g_object_unref(described);
        return input;
    }

    void SetValue(std::size_t index, const std::string& value) override {
        // As a user's typing: the page's input and change handlers run.
        webkit_web_form_manager_input_element_auto_fill(inputs_.at(index), value.c_str());
        if (jsc_context_get_exception(context_)) jsc_context_clear_exception(context_);
    }

    void Focus(std::size_t index) override {
        // Even a function that returns nothing yields a JSCValue for undefined, which has to be
        // released.
        if (JSCValue* r = CallHelper(context_, helper_, "focus", inputs_.at(index))) g_object_unref(r);
    }

    void SubmitForm(std::size_t index) override {
        if (JSCValue* r = CallHelper(context_, helper_, "submit", inputs_.at(index))) g_object_unref(r);
    }

private:
    // A fixed snapshot, so that page scripts reacting to a write cannot shift the indexes.
    void LoadInputs() {
        // The references of an earlier snapshot are released before the new one is read; if that
        // read fails, the document simply has no inputs.
        for (JSCValue* e : inputs_) g_object_unref(e);
        inputs_.clear();
        JSCValue* list = CallHelper(context_, helper_, "inputs");
        if (!list || !jsc_value_is_array(list)) {
            if (list) g_object_unref(list);
            return;
        }
        JSCValue* length = jsc_value_object_get_property(list, "length");
        const int count = jsc_value_to_int32(length);
        g_object_unref(length);
        for (int i = 0; i < count; ++i)
            inputs_.push_back(jsc_value_object_get_property_at_index(list, static_cast<guint>(i)));
        g_object_unref(list);
    }

    JSCContext* context_ = nullptr;
    JSCValue* helper_ = nullptr;
    std::string origin_;
    std::vector<JSCValue*> inputs_;
};

// The page's top document, then the documents of its frames in order.
std::vector<std::unique_ptr<FrameDocument>> PageDocuments(WebKitWebPage* page) {
    PruneFrames();
    const guint64 pageId = webkit_web_page_get_id(page);
    std::unique_ptr<FrameDocument> top;
    std::vector<std::pair<int, std::unique_ptr<FrameDocument>>> frames;
    for (const auto& known : g_frames) {
        if (known->page != pageId) continue;
        auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&known->frame));
        if (!frame) continue;
        // The frame is needed only up to the unref below: the FrameDocument keeps the script
        // context and the origin, not the frame, so the main-frame question is asked before the
        // release.
        auto document = std::make_unique<FrameDocument>(frame);
        const bool main = webkit_frame_is_main_frame(frame);
        g_object_unref(frame);
        if (!document->Usable()) continue;
        const int index = document->FrameIndex();
        // WebKit's answer, not the script's index, decides which document is the top one. Other
        // frames count only with an index of 0 or more, so deeper nested ones are dropped.
        if (main) {
            top = std::move(document);
        } else if (index >= 0) {
            frames.emplace_back(index, std::move(document));
        }
    }
    // g_frames is in order of first sight, which need not be page order: frames seen as 2, 0, 1
    // are walked as 0, 1, 2.
    std::stable_sort(frames.begin(), frames.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::unique_ptr<FrameDocument>> documents;
    if (top) documents.push_back(std::move(top));
    for (auto& frame : frames) documents.push_back(std::move(frame.second));
    return documents;
}

// The pointers are borrowed; the caller must keep the documents vector alive while they are in
// use, as the handlers below do with a local variable.
std::vector<xyf::LoginDocument*> Pointers(const std::vector<std::unique_ptr<FrameDocument>>& documents) {
    std::vector<xyf::LoginDocument*> out;
    for (const auto& document : documents) out.push_back(document.get());
    return out;
}

void Reply(WebKitUserMessage* message, GVariant* parameters) {
    // The reply carries the same name as the request it answers.
    webkit_user_message_send_reply(message,
                                   webkit_user_message_new(webkit_user_message_get_name(message), parameters));
}

gboolean OnUserMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    const std::string name = webkit_user_message_get_name(message);
    if (name == xyf::kCaptureMessage) {
        const auto documents = PageDocuments(page);
        Reply(message, xyf::MakeCaptureReply(xyf::CaptureLoginPage(Pointers(documents))));
        // TRUE tells WebKit that the message was handled here.
        return TRUE;
    }
    if (name == xyf::kLoginSitesMessage) {
        const auto documents = PageDocuments(page);
        Reply(message, xyf::MakeLoginSitesReply(xyf::LoginFormOrigins(Pointers(documents))));
        return TRUE;
    }
    if (name == xyf::kFillMessage) {
        xyf::FillAccount account;
        xyf::FillResult result;
        if (xyf::ReadFillRequest(webkit_user_message_get_parameters(message), account)) {
            // Noted before the walk, because FillLoginPage may empty the fields of account. A
            // field that was filled before and is empty after counts as used; one that was empty
            // from the start does not.
            const bool hadUser = !account.user.empty();
            const bool hadPassword = !account.password.empty();
            const auto documents = PageDocuments(page);
            result.userWritten = xyf::FillLoginPage(Pointers(documents), account);
            result.passwordUsed = hadPassword && account.password.empty();
            result.userUsed = hadUser && account.user.empty();
        }
        // A request that cannot be read is answered too, with the untouched default result, so the
        // control is not left waiting.
        Reply(message, xyf::MakeFillReply(result));
        return TRUE;
    }
    return FALSE;
}

void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    // Connected for each page on its own, since the message signal belongs to the page.
    g_signal_connect(page, "user-message-received", G_CALLBACK(OnUserMessage), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    g_world = webkit_script_world_new_with_name("xingyoufang");
    // The default world's signal serves only to notice frames; their contexts in the private world
    // are fetched later, when a message asks for them.
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(OnWindowObjectCleared), nullptr);
    g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
}
