#include "platform/x11/X11WindowListing.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbSupport.h"

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <map>
#include <set>

namespace tulvo {

namespace x11_window_listing_detail {

using xcb_support::Owned;
using xcb_support::take;

// Window managers nest a client a level or two inside its frame; deeper means something is wrong.
constexpr int kMaxFrameDepth = 16;
// Titles longer than this (in 32-bit words) are cut.
constexpr std::uint32_t kTitleWords = 256;
// Types and states a window may list.
constexpr std::uint32_t kListWords = 32;
constexpr double kFullOpacity = 4294967295.0;

enum AtomIndex : std::size_t {
    clientListStacking,
    wmPid,
    wmName,
    utf8String,
    wmWindowType,
    wmState,
    stateHidden,
    stateAbove,
    windowOpacity,
    typeDesktop,
    typeDock,
    typeMenu,
    typePopupMenu,
    typeDropdownMenu,
    typeCombo,
    typeTooltip,
    typeNotification,
    typeDnd,
    atomCount,
};

const std::vector<QString>& atomNames()
{
    static const std::vector<QString> names = {
        QStringLiteral("_NET_CLIENT_LIST_STACKING"),
        QStringLiteral("_NET_WM_PID"),
        QStringLiteral("_NET_WM_NAME"),
        QStringLiteral("UTF8_STRING"),
        QStringLiteral("_NET_WM_WINDOW_TYPE"),
        QStringLiteral("_NET_WM_STATE"),
        QStringLiteral("_NET_WM_STATE_HIDDEN"),
        QStringLiteral("_NET_WM_STATE_ABOVE"),
        QStringLiteral("_NET_WM_WINDOW_OPACITY"),
        QStringLiteral("_NET_WM_WINDOW_TYPE_DESKTOP"),
        QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK"),
        QStringLiteral("_NET_WM_WINDOW_TYPE_MENU"),
        QStringLiteral("_NET_WM_WINDOW_TYPE_POPUP_MENU"),
        QStringLiteral("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"),
        QStringLiteral("_NET_WM_WINDOW_TYPE_COMBO"),
        QStringLiteral("_NET_WM_WINDOW_TYPE_TOOLTIP"),
        QStringLiteral("_NET_WM_WINDOW_TYPE_NOTIFICATION"),
        QStringLiteral("_NET_WM_WINDOW_TYPE_DND"),
    };
    return names;
}

std::vector<std::uint32_t> words(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    return {data, data + std::max(count, 0)};
}

// What one window says about itself, asked for together.
struct Properties {
    xcb_get_property_cookie_t pid, type, state, opacity, frameOpacity, name;
    xcb_get_geometry_cookie_t frameGeometry;
    std::optional<xcb_res_query_client_ids_cookie_t> client;
};

struct Candidate {
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_window_t frame = XCB_WINDOW_NONE;
    bool overrideRedirect = false;
};

class Reader {
public:
    Reader(xcb_connection_t* conn, xcb_window_t root, std::vector<std::uint32_t> atoms, double scale)
        : m_conn(conn), m_root(root), m_atoms(std::move(atoms)), m_scale(scale > 0 ? scale : 1.0)
    {
        const xcb_query_extension_reply_t* resource = xcb_get_extension_data(conn, &xcb_res_id);
        m_hasResourceExtension = resource && resource->present;
    }

    WindowList read()
    {
        const auto stackingCookie =
            xcb_get_property(m_conn, 0, m_root, m_atoms[clientListStacking], XCB_ATOM_WINDOW, 0, 1u << 16);
        const auto treeCookie = xcb_query_tree(m_conn, m_root);
        const auto stacking = take(xcb_get_property_reply, m_conn, stackingCookie);
        const auto tree = take(xcb_query_tree_reply, m_conn, treeCookie);
        if (!tree) return {};
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const std::vector<xcb_window_t> topLevels(children,
                                                  children + xcb_query_tree_children_length(tree.get()));

        // Which top-level windows are on screen and which bypass the window manager.
        std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
        attributeCookies.reserve(topLevels.size());
        for (const xcb_window_t window : topLevels)
            attributeCookies.push_back(xcb_get_window_attributes(m_conn, window));
        std::set<xcb_window_t> viewable;
        std::vector<xcb_window_t> popups;
        for (std::size_t i = 0; i < topLevels.size(); ++i) {
            const auto attributes = take(xcb_get_window_attributes_reply, m_conn, attributeCookies[i]);
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
                attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
                continue;
            viewable.insert(topLevels[i]);
            if (attributes->override_redirect) popups.push_back(topLevels[i]);
        }

        // The root's children are stacked bottom to top, like the window manager's list.
        std::vector<Candidate> candidates;
        for (auto it = popups.rbegin(); it != popups.rend(); ++it)
            candidates.push_back({*it, *it, true});
        std::vector<xcb_window_t> clients = words(stacking.get());
        std::ranges::reverse(clients);
        const std::vector<xcb_window_t> frames = framesOf(clients);
        for (std::size_t i = 0; i < clients.size(); ++i)
            if (frames[i] != XCB_WINDOW_NONE && viewable.contains(frames[i]))
                candidates.push_back({clients[i], frames[i], false});

        std::vector<Properties> properties;
        properties.reserve(candidates.size());
        for (const Candidate& candidate : candidates)
            properties.push_back(ask(candidate));
        WindowList windows;
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (auto description = describe(candidates[i], properties[i]))
                windows.push_back(std::move(*description));
        // Levels decide the stacking first; within a level the order stays.
        std::ranges::stable_sort(windows, [](const WindowDescription& a, const WindowDescription& b) {
            return a.layer.value_or(WindowLevel::normal) > b.layer.value_or(WindowLevel::normal);
        });
        return windows;
    }

private:
    // The child of the root that holds each window (its frame, or the window itself when it is not
    // reparented); none for a window that is gone.
    std::vector<xcb_window_t> framesOf(const std::vector<xcb_window_t>& windows)
    {
        std::vector<xcb_window_t> current = windows;
        std::vector<xcb_window_t> frames(windows.size(), XCB_WINDOW_NONE);
        std::vector<std::size_t> open(windows.size());
        for (std::size_t i = 0; i < open.size(); ++i)
            open[i] = i;
        for (int depth = 0; depth < kMaxFrameDepth && !open.empty(); ++depth) {
            std::vector<xcb_query_tree_cookie_t> cookies;
            cookies.reserve(open.size());
            for (const std::size_t i : open)
                cookies.push_back(xcb_query_tree(m_conn, current[i]));
            std::vector<std::size_t> stillOpen;
            for (std::size_t k = 0; k < open.size(); ++k) {
                const std::size_t i = open[k];
                const auto reply = take(xcb_query_tree_reply, m_conn, cookies[k]);
                if (!reply || reply->parent == XCB_WINDOW_NONE) continue;
                if (reply->parent == m_root) {
                    frames[i] = current[i];
                } else {
                    current[i] = reply->parent;
                    stillOpen.push_back(i);
                }
            }
            open = std::move(stillOpen);
        }
        return frames;
    }

    Properties ask(const Candidate& candidate)
    {
        const xcb_window_t w = candidate.window;
        Properties p{};
        p.pid = xcb_get_property(m_conn, 0, w, m_atoms[wmPid], XCB_ATOM_CARDINAL, 0, 1);
        p.type = xcb_get_property(m_conn, 0, w, m_atoms[wmWindowType], XCB_ATOM_ATOM, 0, kListWords);
        p.state = xcb_get_property(m_conn, 0, w, m_atoms[wmState], XCB_ATOM_ATOM, 0, kListWords);
        p.opacity = xcb_get_property(m_conn, 0, w, m_atoms[windowOpacity], XCB_ATOM_CARDINAL, 0, 1);
        // Compositing window managers keep the opacity on the frame as well.
        p.frameOpacity =
            xcb_get_property(m_conn, 0, candidate.frame, m_atoms[windowOpacity], XCB_ATOM_CARDINAL, 0, 1);
        p.name = xcb_get_property(m_conn, 0, w, m_atoms[wmName], m_atoms[utf8String], 0, kTitleWords);
        p.frameGeometry = xcb_get_geometry(m_conn, candidate.frame);
        if (m_hasResourceExtension) {
            const xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            p.client = xcb_res_query_client_ids(m_conn, 1, &spec);
        }
        return p;
    }

    std::optional<std::int64_t> clientProcess(const Properties& p)
    {
        if (!p.client) return std::nullopt;
        const auto reply = take(xcb_res_query_client_ids_reply, m_conn, *p.client);
        if (!reply) return std::nullopt;
        for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
             xcb_res_client_id_value_next(&ids)) {
            if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                xcb_res_client_id_value_value_length(ids.data) >= 1)
                return static_cast<std::int64_t>(*xcb_res_client_id_value_value(ids.data));
        }
        return std::nullopt;
    }

    int levelOf(const Candidate& candidate, const std::vector<std::uint32_t>& types,
                const std::vector<std::uint32_t>& states) const
    {
        if (candidate.overrideRedirect) return WindowLevel::popUpMenu;
        // The first type the window lists that we know decides.
        for (const std::uint32_t type : types) {
            if (type == m_atoms[typeDesktop]) return WindowLevel::desktop;
            if (type == m_atoms[typeDock]) return WindowLevel::dock;
            for (const std::size_t popup : {typeMenu, typePopupMenu, typeDropdownMenu, typeCombo, typeTooltip,
                                            typeNotification, typeDnd})
                if (type == m_atoms[popup]) return WindowLevel::popUpMenu;
        }
        if (std::ranges::find(states, m_atoms[stateAbove]) != states.end()) return WindowLevel::floating;
        return WindowLevel::normal;
    }

    std::optional<WindowDescription> describe(const Candidate& candidate, const Properties& p)
    {
        const auto pidReply = take(xcb_get_property_reply, m_conn, p.pid);
        const auto typeReply = take(xcb_get_property_reply, m_conn, p.type);
        const auto stateReply = take(xcb_get_property_reply, m_conn, p.state);
        const auto opacityReply = take(xcb_get_property_reply, m_conn, p.opacity);
        const auto frameOpacityReply = take(xcb_get_property_reply, m_conn, p.frameOpacity);
        const auto nameReply = take(xcb_get_property_reply, m_conn, p.name);
        const auto geometry = take(xcb_get_geometry_reply, m_conn, p.frameGeometry);
        const std::optional<std::int64_t> resourcePID = clientProcess(p);
        if (!geometry) return std::nullopt;

        // A window past the window manager that shows at most one pixel is a helper of a program's
        // own (the window manager's check window, a toolkit's clipboard window): no menu anybody sees.
        if (candidate.overrideRedirect && geometry->width <= 1 && geometry->height <= 1) return std::nullopt;
        const std::vector<std::uint32_t> states = words(stateReply.get());
        if (std::ranges::find(states, m_atoms[stateHidden]) != states.end()) return std::nullopt;

        WindowDescription d;
        d.number = candidate.window;
        d.layer = levelOf(candidate, words(typeReply.get()), states);
        const std::vector<std::uint32_t> pid = words(pidReply.get());
        if (!pid.empty())
            d.ownerPID = pid.front();
        else
            d.ownerPID = resourcePID;
        std::vector<std::uint32_t> opacity = words(opacityReply.get());
        if (opacity.empty()) opacity = words(frameOpacityReply.get());
        if (!opacity.empty()) d.alpha = opacity.front() / kFullOpacity;
        const int border = geometry->border_width;
        d.bounds =
            QRectF(geometry->x / m_scale, geometry->y / m_scale, (geometry->width + 2 * border) / m_scale,
                   (geometry->height + 2 * border) / m_scale);
        if (nameReply && nameReply->format == 8)
            d.title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(nameReply.get())),
                                        xcb_get_property_value_length(nameReply.get()));
        return d;
    }

    xcb_connection_t* m_conn;
    xcb_window_t m_root;
    std::vector<std::uint32_t> m_atoms;
    double m_scale;
    bool m_hasResourceExtension = false;
};

} // namespace x11_window_listing_detail

X11WindowListing::X11WindowListing(std::shared_ptr<X11Connection> connection, double scale)
    : X11WindowListing(std::move(connection), [scale] { return scale; })
{
}

X11WindowListing::X11WindowListing(std::shared_ptr<X11Connection> connection, std::function<double()> scale)
    : m_connection(std::move(connection)), m_scale(std::move(scale))
{
}

WindowList X11WindowListing::onScreenWindows()
{
    using namespace x11_window_listing_detail;
    if (!m_connection || m_connection->hasError()) return {};
    std::vector<std::uint32_t> atoms = m_connection->atoms(atomNames());
    if (atoms.size() != atomCount) return {};
    return Reader(m_connection->get(), m_connection->root(), std::move(atoms), m_scale()).read();
}

} // namespace tulvo
