/*
 * Connects a WebKit web context to ServeResource: a context is registered once, and each request
 * under the scheme is then answered from memory, either with a body and its content type or with a
 * not-found error. The home site travels as a heap copy that the registration owns and the request
 * callback reads.
 */
#include "resources/ResourceScheme.h"

#include "platform/Error.h"
#include "platform/ProgramPaths.h"
#include "resources/Resources.h"

namespace xyf {
namespace {

constexpr const char* kSchemeName = "res";
constexpr const char* kRegisteredKey = "xyf-res-scheme";

void OnResourceRequest(WebKitURISchemeRequest* request, gpointer data) {
    const auto* homeSite = static_cast<const std::string*>(data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    // Starts as not found, so an Error from ServeResource leaves it that way and only adds the
    // reason, instead of unwinding into the C caller.
    ResourceReply reply;
    try {
        reply = ServeResource(path ? path : "", ExecutablePath(), *homeSite);
    } catch (const Error& e) {
        reply.error = e.what();
    }
    if (!reply.found) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, reply.error.c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const gsize size = reply.body.size();
    GBytes* bytes = g_bytes_new(reply.body.data(), size);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    // The stream holds its own reference to the bytes, so this one is dropped at once; stream and
    // response below follow the same pattern.
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    g_object_unref(stream);
    webkit_uri_scheme_response_set_content_type(response, reply.contentType.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

}  // namespace

void RegisterResourceScheme(WebKitWebContext* context, const std::string& homeSite) {
    if (g_object_get_data(G_OBJECT(context), kRegisteredKey)) return;
    g_object_set_data(G_OBJECT(context), kRegisteredKey, GINT_TO_POINTER(1));
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_local(security, kSchemeName);
    webkit_security_manager_register_uri_scheme_as_no_access(security, kSchemeName);
    webkit_web_context_register_uri_scheme(
        context, kSchemeName, &OnResourceRequest, new std::string(homeSite),
        +[](gpointer data) { delete static_cast<std::string*>(data); });
}

}  // namespace xyf
