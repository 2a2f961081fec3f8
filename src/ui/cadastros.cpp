/*
 * Builds the "Cadastros" tab widget with four pages in a fixed tab order. Each page gets the
 * shared TDM and is kept in a member so the window can reach it through the accessors.
 */
#include "ui/cadastros.h"

#include "ui/banktabs.h"
#include "ui/chartpage.h"
#include "ui/peopletabs.h"

CadastrosPage::CadastrosPage(qv::TDM& dm, QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("pcCadastros"));
    plano_ = new PlanoDeContas(dm, this);
    people_ = new PeopleTab(dm, this);
    companies_ = new CompaniesTab(dm, this);
    contas_ = new BankAccountsTab(dm, this);
    addTab(plano_, QStringLiteral("Plano de Contas"));
    addTab(people_, QStringLiteral("Pessoas"));
    addTab(companies_, QStringLiteral("Empresas"));
    addTab(contas_, QStringLiteral("Contas Bancárias"));
}
