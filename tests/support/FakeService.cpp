/*
 * Two GET routes answer with what the public fields hold when a request comes, after noting its
 * path and appid in `asked`.
 */
#include "tests/support/FakeService.h"

#include "app/core/AppVersion.h"
#include "tests/support/TestHttpServer.h"

namespace testing_support {

FakeService::FakeService()
    : version(R"({"Version":)" + std::to_string(AppVersion::kCode) + R"(,"upDataURL":""})"), http_(std::make_unique<TestHttpServer>()) {
    http_->server.Get("/service/version.aspx", [this](const httplib::Request& req, httplib::Response& res) {
        asked.push_back("version?appid=" + req.get_param_value("appid"));
        res.status = versionStatus;
        res.set_content(version, "application/json");
    });
    http_->server.Get("/service/list_cdn.aspx", [this](const httplib::Request& req, httplib::Response& res) {
        asked.push_back("list?appid=" + req.get_param_value("appid"));
        res.set_content(bookList, "application/json");
    });
    // Started last, so both routes exist before a request can arrive.
    http_->start();
}

// Defined here because unique_ptr needs the complete TestHttpServer to delete it.
FakeService::~FakeService() = default;

std::string FakeService::address() const {
    std::string url = http_->url("/");
    // Drops the root path's slash, so a caller can append "/service/version.aspx" without doubling
    // it.
    return url.substr(0, url.size() - 1);
}

}  // namespace testing_support
