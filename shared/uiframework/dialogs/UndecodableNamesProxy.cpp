/*
 * Adds rows to a QFileSystemModel's folder for regular files whose names fail to decode as UTF-8.
 * UndecodableFiles reads them from the disk; Refresh compares that reading with the rows held and,
 * when they differ, takes the old rows out and puts the new ones after the source's own. An added
 * row's index carries the address of the member added as its internal pointer. The overrides tell
 * such rows apart by that mark and answer for them here, since they have no source index; other
 * rows go on to QIdentityProxyModel.
 */
#include "uiframework/dialogs/UndecodableNamesProxy.h"

#include "uiframework/core/Text.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QStringDecoder>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

namespace MFCUtil {

namespace {

// The files of the model's folder that Qt leaves out, as the model's filters
// would show them, by name.
std::vector<UndecodableNamesProxy::File> UndecodableFiles(const QFileSystemModel& files)
{
    std::vector<UndecodableNamesProxy::File> found;
    const QDir::Filters filters = files.filter();
    if (!(filters & QDir::Files))
        return found;
    // The error_code forms keep an unreadable folder from throwing: the loop ends, and what was
    // found before the error is kept.
    std::error_code error;
    for (std::filesystem::directory_iterator entries(QStringToPath(files.rootPath()), error), end;
         !error && entries != end; entries.increment(error)) {
        const std::string name = entries->path().filename().native();
        // A name made of caf, the byte E9 and .txt fails to decode: hasError is true and shown has
        // U+FFFD at that byte. A new decoder for each name keeps one name's error from counting
        // against the next.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString shown = decoder(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
        if (!decoder.hasError())
            continue;  // Qt lists it
        if (name.front() == '.' && !(filters & QDir::Hidden))
            continue;
        // The filter is matched on the shown name, so a name with U+FFFD in it still passes *.txt
        // by its ending.
        if (!files.nameFilters().isEmpty() && !QDir::match(files.nameFilters(), shown))
            continue;
        struct stat status {};
        // stat follows links: a link to a regular file is listed, while folders and links that
        // lead nowhere are left out.
        if (::stat(entries->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        found.push_back({shown, entries->path().native(), static_cast<qint64>(status.st_size),
                         QDateTime::fromSecsSinceEpoch(status.st_mtim.tv_sec)});
    }
    // Two files can have the same shown name when they differ only in an undecodable byte, so the
    // path settles the tie. A fixed order also lets Refresh compare two readings with ==, as a
    // directory hands out its entries in no set order.
    std::sort(found.begin(), found.end(), [](const auto& left, const auto& right) {
        return std::tie(left.shown, left.path) < std::tie(right.shown, right.path);
    });
    return found;
}

}  // namespace

UndecodableNamesProxy::UndecodableNamesProxy(QObject* parent) : QIdentityProxyModel(parent) {}

void UndecodableNamesProxy::setSourceModel(QAbstractItemModel* source)
{
    if (files)
        disconnect(files, nullptr, this, nullptr);
    files = qobject_cast<QFileSystemModel*>(source);
    // The added rows go without a notice of their own, because the base's setSourceModel below
    // resets the whole model.
    added.clear();
    folder = QPersistentModelIndex();
    QIdentityProxyModel::setSourceModel(source);
    // Any other kind of source is passed through with no added rows: folder stays invalid, so
    // IsFolder is false everywhere.
    if (!files)
        return;
    connect(files, &QFileSystemModel::rootPathChanged, this, [this] { Refresh(); });
    connect(files, &QFileSystemModel::directoryLoaded, this, [this] { Refresh(); });
    // A new name filter or hidden-files choice comes as a new layout.
    connect(files, &QAbstractItemModel::layoutChanged, this, [this] { Refresh(); });
    Refresh();
}

// Needs files to be set; setSourceModel connects and calls it only then.
void UndecodableNamesProxy::Refresh()
{
    const QModelIndex now = files->rootPath().isEmpty() ? QModelIndex() : files->index(files->rootPath());
    std::vector<File> found = now.isValid() ? UndecodableFiles(*files) : std::vector<File>();
    // With the same folder and files the rows stay, and so does a view's selection on them.
    if (now == folder && found == added)
        return;
    if (!added.empty() && folder.isValid()) {
        // The source's own count is the first added row: with 5 own rows and 2 added ones the
        // range is 5 to 6. The vector changes only between the begin and end calls, so that
        // rowCount agrees with what the views are told.
        const int first = files->rowCount(folder);
        beginRemoveRows(mapFromSource(folder), first, first + static_cast<int>(added.size()) - 1);
        added.clear();
        endRemoveRows();
    }
    added.clear();  // with a folder that is gone, its rows went with it
    folder = now;
    if (!found.empty()) {
        const int first = files->rowCount(folder);
        beginInsertRows(mapFromSource(folder), first, first + static_cast<int>(found.size()) - 1);
        added = std::move(found);
        endInsertRows();
    }
}

bool UndecodableNamesProxy::IsAdded(const QModelIndex& index) const
{
    // The mark is the address of the member, not of its elements, so it holds when Refresh
    // replaces the contents.
    return index.isValid() && index.model() == this && index.internalPointer() == &added;
}

bool UndecodableNamesProxy::IsFolder(const QModelIndex& index) const
{
    // An added row must be ruled out before mapping, and an invalid folder too, since two invalid
    // indexes compare equal.
    return folder.isValid() && !IsAdded(index) && index.column() == 0 && mapToSource(index) == folder;
}

const UndecodableNamesProxy::File* UndecodableNamesProxy::AddedAt(const QModelIndex& index) const
{
    if (!IsAdded(index))
        return nullptr;
    // With 5 own rows, row 6 gives added[1]. A row below the source's count becomes a huge size_t
    // and fails the range test, as does an index past the end.
    const auto at = static_cast<std::size_t>(index.row() - files->rowCount(folder));
    return at < added.size() ? &added[at] : nullptr;
}

std::string UndecodableNamesProxy::PathOf(const QModelIndex& index) const
{
    const File* file = AddedAt(index);
    return file ? file->path : std::string();
}

QModelIndex UndecodableNamesProxy::index(int row, int column, const QModelIndex& parent) const
{
    if (IsAdded(parent))
        return {};
    // Only rows past the source's last one are made here; lower rows of the same folder fall
    // through to the base.
    if (IsFolder(parent)) {
        const int first = files->rowCount(folder);
        if (row >= first && row < first + static_cast<int>(added.size()) && column >= 0 &&
            column < columnCount(parent))
            return createIndex(row, column, const_cast<std::vector<File>*>(&added));
    }
    return QIdentityProxyModel::index(row, column, parent);
}

QModelIndex UndecodableNamesProxy::parent(const QModelIndex& child) const
{
    return IsAdded(child) ? mapFromSource(folder) : QIdentityProxyModel::parent(child);
}

// Goes by parent and row instead of through the source, so a step from an own row can reach an
// added one and back.
QModelIndex UndecodableNamesProxy::sibling(int row, int column, const QModelIndex& index) const
{
    return index.isValid() ? this->index(row, column, parent(index)) : QModelIndex();
}

QModelIndex UndecodableNamesProxy::mapToSource(const QModelIndex& proxyIndex) const
{
    return IsAdded(proxyIndex) ? QModelIndex() : QIdentityProxyModel::mapToSource(proxyIndex);
}

int UndecodableNamesProxy::rowCount(const QModelIndex& parent) const
{
    // The base would map an added row to an invalid index, which stands for the source's root, and
    // answer with the root's rows. The guards in hasChildren, canFetchMore and fetchMore have the
    // same reason.
    if (IsAdded(parent))
        return 0;
    const int rows = QIdentityProxyModel::rowCount(parent);
    return IsFolder(parent) ? rows + static_cast<int>(added.size()) : rows;
}

bool UndecodableNamesProxy::hasChildren(const QModelIndex& parent) const
{
    if (IsAdded(parent))
        return false;
    return (IsFolder(parent) && !added.empty()) || QIdentityProxyModel::hasChildren(parent);
}

bool UndecodableNamesProxy::canFetchMore(const QModelIndex& parent) const
{
    return !IsAdded(parent) && QIdentityProxyModel::canFetchMore(parent);
}

void UndecodableNamesProxy::fetchMore(const QModelIndex& parent)
{
    if (!IsAdded(parent))
        QIdentityProxyModel::fetchMore(parent);
}

QVariant UndecodableNamesProxy::data(const QModelIndex& index, int role) const
{
    const File* file = AddedAt(index);
    // An index marked as added but out of range gets an empty value instead of going on to the
    // source.
    if (!file)
        return IsAdded(index) ? QVariant() : QIdentityProxyModel::data(index, role);
    switch (index.column()) {
    case 0:
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case QFileSystemModel::FileNameRole:
            return file->shown;
        case QFileSystemModel::FilePathRole:
            // Built from the shown name, so it is not the name on the disk; PathOf gives the real
            // bytes.
            return QDir(files->filePath(folder)).filePath(file->shown);
        case Qt::DecorationRole:
            return files->iconProvider() ? files->iconProvider()->icon(QAbstractFileIconProvider::File) : QVariant();
        default:
            return {};
        }
    case 1:
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignTrailing | Qt::AlignVCenter);
        return role == Qt::DisplayRole ? QLocale::system().formattedDataSize(file->size) : QVariant();
    case 2:
        // The type is judged by the extension alone, since the shown name does not lead to the
        // file's contents.
        return role == Qt::DisplayRole
                   ? QMimeDatabase().mimeTypeForFile(file->shown, QMimeDatabase::MatchExtension).comment()
                   : QVariant();
    case 3:
        return role == Qt::DisplayRole ? QLocale::system().toString(file->modified, QLocale::ShortFormat)
                                       : QVariant();
    default:
        return {};
    }
}

QMap<int, QVariant> UndecodableNamesProxy::itemData(const QModelIndex& index) const
{
    // QAbstractItemModel gathers the roles through data(), which knows the added rows; the
    // identity proxy would ask the source.
    return IsAdded(index) ? QAbstractItemModel::itemData(index) : QIdentityProxyModel::itemData(index);
}

Qt::ItemFlags UndecodableNamesProxy::flags(const QModelIndex& index) const
{
    // Without ItemIsEditable a view offers no renaming, in line with setData, which refuses added
    // rows.
    if (IsAdded(index))
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return QIdentityProxyModel::flags(index);
}

bool UndecodableNamesProxy::setData(const QModelIndex& index, const QVariant& value, int role)
{
    return !IsAdded(index) && QIdentityProxyModel::setData(index, value, role);
}

// Qt's own search looks in the source model only; the keys' search must find
// the added rows too.
QModelIndexList UndecodableNamesProxy::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                             Qt::MatchFlags flags) const
{
    return QAbstractItemModel::match(start, role, value, hits, flags);
}

}  // namespace MFCUtil

#include "moc_UndecodableNamesProxy.cpp"
