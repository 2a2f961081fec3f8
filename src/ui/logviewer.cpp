/*
 * Shows the audit log in a grid fed by AuditLogModel, which reads the log in pages of kPage
 * entries. Each page starts after the time and id of the last row already held. The radio buttons,
 * one per auditlog filter, choose the modulo the model reads. reload clears the rows and fetches
 * again, and showEvent calls it so the grid is read afresh each time the viewer appears.
 * "Verificar integridade" runs the chain check and reports its message.
 */
#include "ui/logviewer.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/auditchain.h"
#include "app/datamodule.h"
#include "db/database.h"

AuditLogModel::AuditLogModel(qv::TDM& dm, QObject* parent) : QAbstractTableModel(parent), dm_(dm) {}

void AuditLogModel::setModulo(const QString& modulo, bool load)
{
    modulo_ = modulo;
    if (load) {
        reload();
    } else {
        beginResetModel();
        rows_.clear();
        // Marked exhausted so the view asks for nothing while hidden; only reload clears the flag.
        exhausted_ = true;
        endResetModel();
    }
}

void AuditLogModel::reload()
{
    beginResetModel();
    rows_.clear();
    exhausted_ = false;
    endResetModel();
    // The empty index is the root, so the first page is fetched at once instead of waiting for the
    // view to ask.
    fetchMore({});
}

int AuditLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_.size();
}

int AuditLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant AuditLogModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const auto& e = rows_[index.row()];
    switch (index.column()) {
    case 0: return e.usuario;
    case 1: return e.time.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case 2: return e.acao;
    case 3: return e.modulo;
    case 4: return e.dados;
    }
    return {};
}

QVariant AuditLogModel::headerData(int section, Qt::Orientation o, int role) const
{
    static const char* names[] = {"Usuário", "Data e Hora", "Ação", "Módulo", "Dados"};
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 5)
        return QString::fromUtf8(names[section]);
    return QAbstractTableModel::headerData(section, o, role);
}

bool AuditLogModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !exhausted_;
}

void AuditLogModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || exhausted_)
        return;
    std::optional<qv::auditlog::Cursor> after;
    // Keyset paging: with 450 entries the fetches return 200, 200 and 50, each continuing after
    // the last row's time and id.
    if (!rows_.isEmpty())
        after = qv::auditlog::Cursor{rows_.back().time, rows_.back().id};
    QVector<qv::auditlog::Entry> more;
    try {
        dm_.run([&] { more = qv::auditlog::page(dm_.db(), dm_.session, modulo_, after, kPage); });
    } catch (const qv::db::DbError& e) {
        // After a database error `more` stays empty, which below marks the model exhausted, so
        // scrolling does not retry until the next reload.
        dm_.dialogs().message(qv::failureMessage(e));
    }
    // A short page ends the log. A full page may also be the last one, as with exactly 400
    // entries; the next fetch then returns none and stops here too.
    if (more.size() < kPage)
        exhausted_ = true;
    if (more.isEmpty())
        return;
    // Rows are appended rather than reset, so the view keeps its scroll position and selection.
    beginInsertRows({}, rows_.size(), rows_.size() + more.size() - 1);
    rows_ += more;
    endInsertRows();
}

LogViewer::LogViewer(qv::TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("logViewer"));
    auto* box = new QVBoxLayout(this);
    auto* filtrar = new QGroupBox(QStringLiteral("Filtrar"), this);
    auto* row = new QHBoxLayout(filtrar);
    group_ = new QButtonGroup(this);
    const auto& filters = qv::auditlog::filters();
    for (int i = 0; i < filters.size(); ++i) {
        auto* b = new QRadioButton(filters[i].caption, filtrar);
        b->setObjectName(QStringLiteral("rbLog%1").arg(i));
        group_->addButton(b, i);
        row->addWidget(b);
    }
    row->addStretch();
    auto* verificar = new QPushButton(QStringLiteral("Verificar integridade"), filtrar);
    verificar->setObjectName(QStringLiteral("btnVerificarIntegridade"));
    row->addWidget(verificar);
    connect(verificar, &QPushButton::clicked, this, &LogViewer::verifyIntegrity);
    group_->button(0)->setChecked(true);
    box->addWidget(filtrar);

    model_ = new AuditLogModel(dm_, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("gridLog"));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on; the arrows walk the rows.
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 160);
    grid_->setColumnWidth(1, 150);
    grid_->setColumnWidth(2, 100);
    grid_->setColumnWidth(3, 120);
    box->addWidget(grid_, 1);

    // User clicks only happen while the viewer is shown, so the default load reads the new modulo
    // at once.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        model_->setModulo(qv::auditlog::filters()[id].modulo);
    });
}

void LogViewer::selectFilter(const QString& caption)
{
    const auto& filters = qv::auditlog::filters();
    for (int i = 0; i < filters.size(); ++i)
        if (filters[i].caption == caption) {
            group_->button(i)->setChecked(true);
            // setChecked does not emit idClicked, so the model is set here. When the viewer is
            // hidden, loading waits for showEvent's reload.
            model_->setModulo(filters[i].modulo, isVisible());
        }
}

void LogViewer::verifyIntegrity()
{
    qv::auditchain::Check c;
    try {
        // When run returns false, nothing more is shown.
        if (!dm_.run([&] { c = qv::auditchain::verify(dm_.db(), dm_.session); }))
            return;
    } catch (const qv::db::DbError& e) {
        dm_.dialogs().message(qv::failureMessage(e));
        return;
    }
    dm_.dialogs().message(c.message);
}

void LogViewer::showEvent(QShowEvent* e)
{
    // Entries written while the viewer was hidden appear when it is shown
    // again; writing an entry never reads the log.
    QWidget::showEvent(e);
    model_->reload();
}
