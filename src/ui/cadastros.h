#pragma once
// The cash book's page "Cadastros": the charts of accounts, people,
// companies and bank accounts, each read again whenever it is shown.

#include <QTabWidget>

namespace qv {
class TDM;
}

class BankAccountsTab;
class CompaniesTab;
class PeopleTab;
class PlanoDeContas;

class CadastrosPage : public QTabWidget {
    Q_OBJECT
public:
    CadastrosPage(qv::TDM& dm, QWidget* parent = nullptr);
    PlanoDeContas* plano() const { return plano_; }
    PeopleTab* people() const { return people_; }
    CompaniesTab* companies() const { return companies_; }
    BankAccountsTab* bankAccounts() const { return contas_; }

private:
    PlanoDeContas* plano_;
    PeopleTab* people_;
    CompaniesTab* companies_;
    BankAccountsTab* contas_;
};
