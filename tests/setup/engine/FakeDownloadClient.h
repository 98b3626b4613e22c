#pragma once

// A download client that serves the files of a folder: a request for
// "<base path><name>" gets <folder>/<name>. It can fail a number of times first.

#include "foundation/Progress.h"
#include "setup/engine/DownloadClient.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class FakeDownloadClient : public Setup::IDownloadClient {
public:
    explicit FakeDownloadClient(std::filesystem::path folder, std::string basePath = "download/")
        : folder(std::move(folder)), basePath(std::move(basePath))
    {
    }

    std::int64_t GetFileSize(const Util::String&, const Util::String& path) override
    {
        if (onRequest)
            onRequest();
        std::error_code error;
        const auto size = std::filesystem::file_size(Served(path), error);
        return error ? -1 : static_cast<std::int64_t>(size);
    }
    std::time_t GetLastModified(const Util::String&, const Util::String&) override { return 0; }
    bool Download(const Util::String& host, const Util::String& path, const Util::FileName& file, int span,
                  const Setup::DownloadLimits& limits) override
    {
        if (onRequest)
            onRequest();
        requests.push_back(host + " " + path + " " + std::to_string(span) + " " + limits.sha256.value_or(""));
        if (failures > 0) {
            --failures;
            // As a download whose file is refused once it is in: its whole share shown.
            if (progressOfFailures && span != 0)
                Util::ReportProgress(Util::GetProgressReporter().GetLastPercent() + static_cast<unsigned>(span), 100);
            return false;
        }
        std::error_code error;
        std::filesystem::copy_file(Served(path), file.c_str(), std::filesystem::copy_options::overwrite_existing,
                                   error);
        return !error;
    }

    Util::String GetSecurityFailure() const override { return securityFailure; }
    Util::String GetRefusedFile() const override { return refusedFile; }

    int failures = 0;
    // Called first by every request, on the thread that makes it.
    std::function<void()> onRequest;
    // Whether a failing download first reports the progress of its whole share.
    bool progressOfFailures = false;
    // What a failure says of the secure connection; empty for any other failure.
    Util::String securityFailure;
    // Why the server's file was refused; empty for any other failure.
    Util::String refusedFile;
    std::vector<std::string> requests;

private:
    std::filesystem::path Served(const Util::String& path) const
    {
        std::string name = path;
        if (name.rfind(basePath, 0) == 0)
            name.erase(0, basePath.size());
        return folder / name;
    }

    std::filesystem::path folder;
    std::string basePath;
};
