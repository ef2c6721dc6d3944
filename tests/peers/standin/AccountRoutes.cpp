// The signed-in account. The application does not call it; tests use it as a plain
// authenticated GET.
#include "Routes.h"
#include "Sessions.h"

namespace standin {

void addAccountRoutes(Server& server)
{
    server.get("/api/users/me", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto user = requireUser(server, req, res);
        if (!user)
            return;
        sendJson(res, 200, Json{{"user", userJson(server, *user)}});
    });
}

}  // namespace standin
