#include "ui/cardtab.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/searchblock.h"

CardTab::CardTab(qv::TDM& dm, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCarteirinha"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);

    auto* pesquisa = new QGroupBox(QStringLiteral("Pesquisa de Sócios"), this);
    pesquisa->setObjectName(QStringLiteral("grpPesquisaCarteirinha"));
    busca_ = new SearchBlock(dm, QStringLiteral("qryConsulta3"), SearchBlock::Click | SearchBlock::Enter, pesquisa);
    busca_->setObjectName(QStringLiteral("buscaCarteirinha"));
    auto* p = new QVBoxLayout(pesquisa);
    p->setContentsMargins(6, 4, 6, 6);
    p->addWidget(busca_);
    // Widens with the window, so long names read whole.
    pesquisa->setMinimumWidth(300);
    row->addWidget(pesquisa, 1);

    auto* right = new QVBoxLayout;
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("Nome do Sócio:"), this));
    nome_ = new QLabel(this);
    nome_->setObjectName(QStringLiteral("lblNomeSocioCarteirinha"));
    nome_->setTextFormat(Qt::PlainText);  // a name is never markup
    QFont bold = nome_->font();
    bold.setBold(true);
    nome_->setFont(bold);
    line->addWidget(nome_, 1);
    right->addLayout(line);
    right->addStretch();
    row->addLayout(right, 2);

    connect(busca_, &SearchBlock::memberChosen, this, [this] {
        nome_->setText(busca_->currentValue(QStringLiteral("nome")).toString());
    });
}

void CardTab::enter(const SearchBlock& members)
{
    if (members.sharedList() && members.sharedList() != busca_->sharedList())
        busca_->follow(members);
}

int CardTab::idSocio() const
{
    return busca_->currentId();
}
