#pragma once

// The rows of a file dialog's folder, with the files whose names Qt cannot
// decode. Qt leaves a name whose bytes are not UTF-8 out of its listing of a
// folder; such a file (a document that an older program named in Latin-1)
// is listed here after Qt's own rows, under the name Qt shows for it: U+FFFD
// in place of each byte that is not UTF-8. The rows follow the name filter,
// the hidden-files choice and the folder that the dialog's model has.

#include <QDateTime>
#include <QIdentityProxyModel>
#include <QPersistentModelIndex>

#include <string>
#include <vector>

class QFileSystemModel;

namespace MFCUtil {

class UndecodableNamesProxy : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit UndecodableNamesProxy(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;

    // The file system's path of a row this model added; empty for Qt's own.
    std::string PathOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QMap<int, QVariant> itemData(const QModelIndex& index) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

    struct File {
        QString shown;
        std::string path;
        qint64 size = 0;
        QDateTime modified;
        bool operator==(const File& other) const { return shown == other.shown && path == other.path; }
    };

private:
    bool IsAdded(const QModelIndex& index) const;
    // Whether the index is the folder's, under which the rows are added.
    bool IsFolder(const QModelIndex& index) const;
    const File* AddedAt(const QModelIndex& index) const;
    // The files of the model's folder now; the rows follow them.
    void Refresh();

    QFileSystemModel* files = nullptr;
    QPersistentModelIndex folder;  // of the source, where the added rows are
    std::vector<File> added;
};

}  // namespace MFCUtil
