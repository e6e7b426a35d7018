// The desktop's own file chooser through the XDG desktop portal
// (org.freedesktop.portal.FileChooser.OpenFile over the session bus, with GLib's GDBus):
// it works on GNOME, KDE and inside Flatpak. The answer comes as a Response signal on a
// request object; meanwhile the window is kept alive.
#include <gio/gio.h>
#include <unistd.h>

#include <string>

#include "platform/core/backend.h"
#include "platform/parents.h"
#include "platform/parents/common/corner_files.h"

namespace {

constexpr int call_timeout_ms = 10000;  // for the portal to take the call, not for the parent

const char no_portal[] =
    "No file chooser answers on this desktop: drop a picture file onto this window.";

struct request_state {
  bool called = false;    // the OpenFile call has returned
  bool answered = false;  // the Response signal came
  bool failed = false;    // the call itself failed: no portal
  guint32 response = 2;   // 0 chosen, 1 closed by the parent, 2 otherwise
  std::string uri;        // the first file chosen
};

void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                 GVariant* parameters, gpointer data) {
  auto* state = static_cast<request_state*>(data);
  guint32 response = 2;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &response, &results);
  state->response = response;
  const gchar** uris = nullptr;
  if (results && g_variant_lookup(results, "uris", "^a&s", &uris)) {
    if (uris && uris[0]) state->uri = uris[0];
    g_free(uris);
  }
  if (results) g_variant_unref(results);
  state->answered = true;
}

void on_called(GObject* source, GAsyncResult* result, gpointer data) {
  auto* state = static_cast<request_state*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  state->called = true;
  if (!reply) {
    state->failed = true;
    g_error_free(error);
    return;
  }
  g_variant_unref(reply);
}

// The request object's path the portal will use: the sender's unique name without its ':'
// and with '_' for '.', then the token we chose.
std::string request_path(GDBusConnection* bus, const std::string& token) {
  std::string sender = g_dbus_connection_get_unique_name(bus) + 1;
  for (char& c : sender)
    if (c == '.') c = '_';
  return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
}

}  // namespace

chooser_answer choose_image_file(char* path, char* message) {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  chooser_answer answer = chooser_unavailable;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_error_free(error);
    set_message(message, no_portal);
  } else {
    request_state state;
    std::string token = "lettrino" + std::to_string(getpid()) + "_" + std::to_string(g_get_monotonic_time());
    // No sender named: a portal's backend may answer from a name of its own.
    guint subscription = g_dbus_connection_signal_subscribe(
        bus, nullptr, "org.freedesktop.portal.Request", "Response", request_path(bus, token).c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_response, &state, nullptr);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&options, "{sv}", "filters",
                          g_variant_new_parsed("[('Pictures', [(uint32 1, 'image/*')])]"));
    g_dbus_connection_call(bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                           "org.freedesktop.portal.FileChooser", "OpenFile",
                           g_variant_new("(ssa{sv})", "", "A picture for Lettrino", &options),
                           G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, on_called,
                           &state);
    // The parent takes as long as they like; the window is served meanwhile.
    while (!state.answered && !state.failed) {
      while (g_main_context_iteration(context, FALSE)) {
      }
      if (state.answered || state.failed) break;
      backend_wait_command(-1, 10);
    }
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    if (state.failed) {
      set_message(message, no_portal);
    } else if (state.response == 0 && !state.uri.empty()) {
      gchar* file = g_filename_from_uri(state.uri.c_str(), nullptr, nullptr);
      if (file && set_path(path, file)) {
        answer = chooser_chosen;
      } else {
        set_message(message, "The chosen file cannot be opened from here: " + state.uri);
      }
      g_free(file);
    } else {
      answer = chooser_closed;
    }
    g_object_unref(bus);
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return answer;
}
