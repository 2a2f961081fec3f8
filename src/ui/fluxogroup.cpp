/*
 * Builds the "Fluxo de Caixa" box and produces its report. The constructor lays out the day field
 * with its previous and next buttons, the monthly checkbox with month and year spinners, and the
 * council-signature checkbox, and wires "Imprimir Fluxo" to imprimir. imprimir turns the widgets
 * into a Periodo and asks fluxo::gerar for the result. It then announces any stored day balance,
 * loads the union header (and the board when signing) inside cashbook::read, renders the PDF and
 * shows it in a modal preview.
 */
#include "ui/fluxogroup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "admin/board.h"
#include "app/datamodule.h"
#include "cashbook/fluxo.h"
#include "cashbook/operation.h"
#include "printing/fluxoreport.h"
#include "printing/render/pdfrender.h"
#include "ui/datefield.h"
#include "ui/pdfpreview.h"

FluxoGroup::FluxoGroup(qv::TDM& dm, QWidget* parent) : QGroupBox(QStringLiteral("Fluxo de Caixa"), parent), dm_(dm)
{
    setObjectName(QStringLiteral("grpFluxoCaixa"));
    auto* grid = new QGridLayout(this);

    grid->addWidget(new QLabel(QStringLiteral("Informe o dia do Fluxo de Caixa"), this), 0, 0, 1, 4);
    dia_ = new qv::ui::DateField(QStringLiteral("edtDiaFluxo"), dm_.dialogs(), this);
    dia_->setDate(QDate::currentDate());
    auto* antes = new QToolButton(this);
    antes->setObjectName(QStringLiteral("btnDiaAnterior"));
    antes->setArrowType(Qt::LeftArrow);
    antes->setToolTip(QStringLiteral("Dia anterior"));
    auto* depois = new QToolButton(this);
    depois->setObjectName(QStringLiteral("btnDiaSeguinte"));
    depois->setArrowType(Qt::RightArrow);
    depois->setToolTip(QStringLiteral("Dia seguinte"));
    // Commits what was typed first, and does nothing when the commit fails; an invalid date (an
    // empty field, say) falls back to today, so "next" on an empty field gives tomorrow.
    auto move = [this](int days) {
        if (!dia_->commit())
            return;
        const QDate d = dia_->date().isValid() ? dia_->date() : QDate::currentDate();
        dia_->setDate(d.addDays(days));
    };
    connect(antes, &QToolButton::clicked, this, [move] { move(-1); });
    connect(depois, &QToolButton::clicked, this, [move] { move(1); });
    auto* diaRow = new QHBoxLayout;
    diaRow->addWidget(antes);
    diaRow->addWidget(dia_);
    diaRow->addWidget(depois);
    diaRow->addStretch();
    grid->addLayout(diaRow, 1, 0, 1, 4);

    const QDate hoje = QDate::currentDate();
    mensal_ = new QCheckBox(QStringLiteral("Relatório Mensal.   Mês:"), this);
    mensal_->setObjectName(QStringLiteral("chkMensal"));
    mes_ = new QSpinBox(this);
    mes_->setObjectName(QStringLiteral("spnMes"));
    // Wider than the calendar: a month typed out of range gets its message.
    mes_->setRange(1, 99);
    mes_->setValue(hoje.month());
    ano_ = new QSpinBox(this);
    ano_->setObjectName(QStringLiteral("spnAno"));
    ano_->setRange(1900, 9999);
    ano_->setValue(hoje.year());
    auto* mesRow = new QHBoxLayout;
    mesRow->addWidget(mensal_);
    mesRow->addWidget(mes_);
    mesRow->addWidget(new QLabel(QStringLiteral("ano:"), this));
    mesRow->addWidget(ano_);
    mesRow->addStretch();
    grid->addLayout(mesRow, 2, 0, 1, 4);

    conselho_ = new QCheckBox(QStringLiteral("Assinatura do Conselho fiscal"), this);
    conselho_->setObjectName(QStringLiteral("chkConselhoFiscal"));
    grid->addWidget(conselho_, 3, 0, 1, 4);
    auto* imprimir = new QPushButton(QStringLiteral("Imprimir Fluxo"), this);
    imprimir->setObjectName(QStringLiteral("btnImprimirFluxo"));
    grid->addWidget(imprimir, 4, 0, 1, 4);
    connect(imprimir, &QPushButton::clicked, this, [this] { this->imprimir(); });
}

QByteArray FluxoGroup::imprimir()
{
    qv::fluxo::Periodo p;
    p.mensal = mensal_->isChecked();
    if (p.mensal) {
        p.mes = mes_->value();
        p.ano = ano_->value();
    } else {
        if (!dia_->commit())
            return {};
        p.dia = dia_->date();
    }
    // A failure may come with or without a message; a silent one just returns empty.
    const qv::fluxo::Resultado r = qv::fluxo::gerar(dm_, p);
    if (!r.ok) {
        if (!r.message.isEmpty())
            dm_.dialogs().message(r.message);
        return {};
    }
    // Emitted before the empty-lines check, so a stored balance is announced even when there is
    // nothing to print.
    if (r.diaGravado.isValid())
        emit balanceStored(r.diaGravado);
    // ok with no lines: the result's message is shown and nothing is rendered.
    if (r.linhas.isEmpty()) {
        dm_.dialogs().message(r.message);
        return {};
    }
    qv::printing::UnionHeader header;
    std::optional<qv::admin::Board> board;
    // Read once outside the lambda, so the board is loaded only when the signatures were asked for
    // and otherwise stays empty for fluxoData.
    const bool assinar = conselho_->isChecked();
    // Both loads run in one cashbook::read call; when it returns false nothing is rendered and the
    // caller gets an empty array.
    if (!qv::cashbook::read(dm_, [&] {
            header = qv::printing::loadUnionHeader(dm_.db(), dm_.session.codStr);
            if (assinar)
                board = qv::admin::loadBoard(dm_.db(), dm_.session.codStr);
        }))
        return {};
    const QByteArray pdf =
        qv::report::renderPdf(qv::printing::rpFluxo(), qv::printing::fluxoData(header, p, r, board));
    // An empty PDF stops here, so no empty preview opens.
    if (pdf.isEmpty())
        return {};
    // Modal, parented to the top window; the PDF is returned only after the preview closes.
    PdfPreview preview(pdf, qv::printing::fluxoTitulo(p), dm_.dialogs(), window());
    preview.exec();
    return pdf;
}
