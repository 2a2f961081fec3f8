#include "ui/caixaviews.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "app/session.h"
#include "cashbook/caixa.h"
#include "db/database.h"
#include "db/dates.h"

TfVCaixa::TfVCaixa(qv::TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("TfVCaixa"));
    setWindowTitle(QStringLiteral("Valor do Caixa.."));
    auto* form = new QFormLayout;
    // The day written is named, so a day chosen in the history is never
    // corrected by surprise.
    dia_ = new QLabel(this);
    dia_->setObjectName(QStringLiteral("lblDiaCaixa"));
    form->addRow(QStringLiteral("Dia:"), dia_);
    setDay(QDate::currentDate());
    valor_ = new QLineEdit(this);
    valor_->setObjectName(QStringLiteral("edtNovoValor"));
    form->addRow(QStringLiteral("Novo valor:"), valor_);
    auto* buttons = new QDialogButtonBox(this);
    auto* salvar = buttons->addButton(QStringLiteral("Salvar"), QDialogButtonBox::AcceptRole);
    salvar->setObjectName(QStringLiteral("btnSalvarCaixa"));
    auto* cancelar = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("btnCancelarCaixa"));
    connect(salvar, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(buttons);
}

namespace {

// Both manual corrections: parse the typed value, write that day only,
// show any refusal. The value written, or nullopt when nothing was.
std::optional<qv::Money> correct(qv::TDM& dm, const QDate& day, const QString& typed)
{
    const qv::TypedAmount value = qv::readAmount(typed, qv::caixa::kBalanceMax);
    if (!value.ok()) {
        dm.dialogs().message(value.message);
        return std::nullopt;
    }
    // A refusal found inside the transaction rolls it back, write token
    // included: a repeat after a lost reply must not pass it for done.
    struct Refused {
        QString message;
    };
    try {
        // Once, even when the link drops before the reply.
        if (!dm.runOnce([&] {
                if (auto refused = qv::caixa::correctBalance(dm.db(), dm.session, day, value.value))
                    throw Refused{*refused};
                return QString();
            }))
            return std::nullopt;
    } catch (const Refused& r) {
        dm.dialogs().message(r.message);
        return std::nullopt;
    } catch (const qv::db::DbError& e) {
        dm.dialogs().message(qv::failureMessage(e));
        return std::nullopt;
    }
    return value.value;
}

}  // namespace

void TfVCaixa::setDay(const QDate& day)
{
    day_ = day;
    dia_->setText(qv::dates::toScreen(day)
                  + (day == QDate::currentDate() ? QStringLiteral(" (hoje)") : QString()));
}

bool TfVCaixa::save()
{
    const auto value = correct(dm_, day_, valor_->text());
    if (!value)
        return false;
    emit saved(*value);
    return true;
}

CaixaHistoryModel::CaixaHistoryModel(qv::TDM& dm, QObject* parent) : QAbstractTableModel(parent), dm_(dm) {}

void CaixaHistoryModel::reload()
{
    beginResetModel();
    rows_.clear();
    try {
        dm_.run([&] {
            rows_.clear();
            qv::db::Query q = qv::db::exec(dm_.db(),
                                           QStringLiteral("SELECT data, caixa FROM vCaixa WHERE codstr = ? ORDER BY data"),
                                           {dm_.session.codStr});
            while (q.next())
                rows_.push_back({qv::dates::fromSql(q.value(0)), qv::Money::fromSql(q.value(1))});
        });
    } catch (const qv::db::DbError& e) {
        dm_.dialogs().message(qv::failureMessage(e));
    }
    endResetModel();
}

int CaixaHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_.size();
}

int CaixaHistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant CaixaHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const auto& r = rows_[index.row()];
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? qv::dates::toScreen(r.first) : r.second.toScreen();
    if (role == Qt::EditRole && index.column() == 1)
        return r.second.toPlain();
    if (role == Qt::TextAlignmentRole && index.column() == 1)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant CaixaHistoryModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("Data") : QStringLiteral("Valor do Caixa");
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags CaixaHistoryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 1 && qv::allowed(dm_.session, qv::Area::CashBook))
        f |= Qt::ItemIsEditable;
    return f;
}

bool CaixaHistoryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != 1)
        return false;
    // A cell opened and left as it was is no correction (a negative day,
    // which no one may type, would otherwise be refused for nothing).
    if (value.toString().trimmed() == rows_[index.row()].second.toPlain())
        return false;
    // Only this day changes; later days keep their balances.
    const auto money = correct(dm_, rows_[index.row()].first, value.toString());
    if (!money)
        return false;
    rows_[index.row()].second = *money;
    emit dataChanged(index, index);
    return true;
}

CaixaHistory::CaixaHistory(qv::TDM& dm, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("caixaHistory"));
    auto* box = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Histórico de valores do Caixa"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    box->addWidget(title);
    model_ = new CaixaHistoryModel(dm, this);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("gridVCaixa"));
    view_->setModel(model_);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A balance is opened on purpose (double click or F2); a stray key
    // while reading the list changes nothing.
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    view_->setToolTip(QStringLiteral("Dois cliques ou F2 para corrigir o saldo do dia; Enter salva, Esc cancela."));
    view_->installEventFilter(this);
    box->addWidget(view_, 1);
    // Enter in the open balance: the delegate saves it first, then the
    // rows are read again and the panel shows the last balance. Tab and a
    // click elsewhere save without the re-read; Esc drops what was typed.
    connect(view_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    QMetaObject::invokeMethod(this, &CaixaHistory::reread, Qt::QueuedConnection);
            });
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& i) { emit dayChosen(model_->dayAt(i.row())); });
}

void CaixaHistory::reread()
{
    const int row = view_->currentIndex().row();
    model_->reload();
    if (row >= 0 && row < model_->rowCount())
        view_->setCurrentIndex(model_->index(row, 1));
    else
        view_->scrollToBottom();
    emit balanceShown(model_->lastBalance());
}

bool CaixaHistory::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // With a balance open the key reaches here before the delegate
            // has saved it: the re-read waits for the save (closeEditor).
            const QWidget* focus = QApplication::focusWidget();
            const bool editing = focus && focus != view_ && view_->isAncestorOf(focus);
            if (!editing)
                reread();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

DoubleClickWatcher::DoubleClickWatcher(QWidget* target) : QObject(target)
{
    // The labels inside pass their double clicks on to the panel: watching
    // them as well would report each double click twice.
    target->installEventFilter(this);
}

bool DoubleClickWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // Taken here: a child that ignores the click would pass it on to the
    // panel, and the dialog would open a second time once closed.
    if (event->type() == QEvent::MouseButtonDblClick) {
        emit doubleClicked();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
