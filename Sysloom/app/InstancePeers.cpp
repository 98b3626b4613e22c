/*
 * Puts each question as a short text query to the running instance found by the peer's id, its
 * program table row. Instances are looked up afresh each time, so a peer may have closed since it
 * was listed.
 */
#include "app/InstancePeers.h"

#include "uiframework/app/AppBase.h"
#include "uiframework/app/SingleInstance.h"

namespace {

QString Ask(const IProgramPeers::Peer& peer, const char* question)
{
    // The id indexes the table below.
    if (peer.id < 0 || peer.id >= MFCUtil::CAppBase::ROW_COUNT)
        return {};
    const std::unique_ptr<MFCUtil::CRunningInstance> instance =
        MFCUtil::CAppBase::s_appInfo[peer.id].FindRunningInstance();
    return instance ? instance->Query(QString::fromLatin1(question)) : QString();
}

}  // namespace

std::vector<IProgramPeers::Peer> CInstancePeers::RunningPeers()
{
    std::vector<Peer> peers;
    for (int row = 0; row < MFCUtil::CAppBase::ROW_COUNT; ++row) {
        if (row == ownRow)
            continue;
        const MFCUtil::CAppBase::AppInfo& info = MFCUtil::CAppBase::s_appInfo[row];
        if (info.FindRunningInstance())
            peers.push_back({info.displayName, row});
    }
    return peers;
}

std::optional<int> CInstancePeers::HeldPort(const Peer& peer)
{
    bool isNumber = false;
    // An empty answer, as from a closed program, fails toInt and gives nullopt; "0" gives 0.
    const int port = Ask(peer, "PORT").toInt(&isNumber);
    return isNumber ? std::optional<int>(port) : std::nullopt;
}

std::optional<bool> CInstancePeers::IsBusy(const Peer& peer)
{
    const QString answer = Ask(peer, "BUSY");
    if (answer == QLatin1String("1"))
        return true;
    if (answer == QLatin1String("0"))
        return false;
    // No answer or an unexpected one stays distinct from "not busy".
    return std::nullopt;
}

void CInstancePeers::Release(const Peer& peer)
{
    Ask(peer, "RELEASE");
}
