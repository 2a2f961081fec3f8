/*
 * Shows card request counts for members and for collaborators in two group boxes side by side,
 * each with four bold labels. The helper counts() builds one box and hands back its labels and its
 * vertical layout through reference parameters. refresh() reads the counts and writes them into
 * the labels, letting a database error escape to the caller.
 */
#include "ui/cardcounts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "cards/requests.h"

namespace {

const char* const kCaptions[4] = {"Numero de cartões solicitados:", "Numero de cartões em confecção:",
                                  "Numero de cartões a caminho:", "Numero de cartões entregues:"};

// values and box are out parameters filled here. box becomes the group's own layout, so the caller
// can add widgets to the group after the form and stretch.
QGroupBox* counts(const QString& title, const QString& name, QLabel* (&values)[4], QVBoxLayout*& box,
                  QWidget* parent)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    box = new QVBoxLayout(g);
    auto* form = new QFormLayout;
    for (int i = 0; i < 4; ++i) {
        values[i] = new QLabel(QStringLiteral("0"), g);
        // mid(3) drops the first three characters of the group name. For example,
        // "grpCartoesSocio" gives "lblCartoesSocio1" through "lblCartoesSocio4".
        values[i]->setObjectName(QStringLiteral("lbl%1%2").arg(name.mid(3)).arg(i + 1));
        QFont bold = values[i]->font();
        bold.setBold(true);
        values[i]->setFont(bold);
        form->addRow(QString::fromUtf8(kCaptions[i]), values[i]);
    }
    box->addLayout(form);
    box->addStretch();
    return g;
}

}  // namespace

CardCountsBox::CardCountsBox(qv::TDM& dm, QWidget* parent)
    : QGroupBox(QStringLiteral("Cartão do Associado/Colaborador"), parent), dm_(dm)
{
    setObjectName(QStringLiteral("grpCartoes"));
    auto* row = new QHBoxLayout(this);
    row->addWidget(counts(QStringLiteral("Sócio"), QStringLiteral("grpCartoesSocio"), members_, memberBox_, this));
    row->addWidget(counts(QStringLiteral("Colaborador"), QStringLiteral("grpCartoesColaborador"), collaborators_,
                          collaboratorBox_, this));
}

void CardCountsBox::refresh()
{
    const qv::cards::CardCounts c = qv::cards::cardCounts(dm_.db(), dm_.session);
    for (int i = 0; i < 4; ++i) {
        // The count arrays are read from index 1. Label i shows entry i+1, so the first label,
        // "solicitados", shows members[1], and entry 0 is never shown.
        members_[i]->setText(QString::number(c.members[i + 1]));
        collaborators_[i]->setText(QString::number(c.collaborators[i + 1]));
    }
}
