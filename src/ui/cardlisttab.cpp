#include "ui/cardlisttab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "cards/cardlists.h"
#include "printing/cardlistreport.h"
#include "printing/render/pdfrender.h"
#include "ui/formfields.h"
#include "ui/formparts.h"
#include "ui/operation.h"
#include "ui/pdfpreview.h"

namespace c = qv::cards;

CardListTab::CardListTab(qv::TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("cardListTab"));
    tipo_ = new QButtonGroup(this);
    QGroupBox* tipo = qv::ui::choiceGroup(
        QStringLiteral("Tipo"), QStringLiteral("rgTipoLista"), c::cardListKindNames(),
        {QStringLiteral("rbComCartao"), QStringLiteral("rbSemCartao"), QStringLiteral("rbTodosSocios")}, tipo_, 1, this);
    qv::ui::choose(tipo_, int(c::CardListKind::Todos));
    termo_ = new QCheckBox(QStringLiteral("Mostrar se possui Termo de Consentimento"), this);
    termo_->setObjectName(QStringLiteral("chkTermoCartoes"));
    auto* imprimir = qv::ui::button("btnImprimirListaCartoes", QStringLiteral("Imprimir Lista"), this);
    imprimir->setMinimumHeight(32);

    auto* col = new QVBoxLayout;
    col->addWidget(tipo);
    col->addWidget(termo_);
    col->addSpacing(8);
    col->addWidget(imprimir, 0, Qt::AlignLeft);
    col->addStretch();
    auto* row = new QHBoxLayout(this);
    row->addLayout(col);
    row->addStretch();

    connect(imprimir, &QPushButton::clicked, this, &CardListTab::imprimir);
}

QByteArray CardListTab::listPdf()
{
    // checkedId is -1 when no button is checked; qMax turns that into 0, the first kind, so -1 is
    // never cast into the enum.
    const auto kind = c::CardListKind(qMax(0, tipo_->checkedId()));
    QList<c::CardListRow> rows;
    qv::printing::UnionHeader header;
    // Both reads share one reported run. If either one fails, nothing is rendered and the empty
    // array that comes back stops imprimir.
    if (!qv::ui::runReported(dm_, [&] {
            rows = c::cardList(dm_.db(), dm_.session, kind);
            header = qv::printing::loadUnionHeader(dm_.db(), dm_.session.codStr);
        }))
        return {};
    // The kind and the consent box choose the columns, and the box is read at print time rather
    // than stored.
    return qv::report::renderPdf(qv::printing::rpListaCartoes(qv::printing::cardListColumns(kind, termo_->isChecked())),
                                 qv::printing::cardListData(header, rows));
}

void CardListTab::imprimir()
{
    const QByteArray pdf = listPdf();
    // An empty PDF means the read failed, so no preview opens.
    if (pdf.isEmpty())
        return;
    // The preview offers its title as the PDF's name: "Lista de Cartoes.pdf".
    PdfPreview preview(pdf, QStringLiteral("Lista de Cartoes"), dm_.dialogs(), window());
    preview.exec();
}
