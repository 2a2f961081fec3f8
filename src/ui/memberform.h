#pragma once

#include <map>
// "Cadastro de Sócios": the member record on the members tab. Reads the
// fields, calls the member operations and shows what they say.

#include <QWidget>
#include <functional>
#include <optional>

#include "members/member.h"
#include "members/photo.h"

class QImage;

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace qv {
class Dialogs;
class TDM;
}
namespace qv::ui {
class DateField;
class PhotoDialog;
class PhotoFrame;
}
class DependentsTab;
class CardDesk;

class MemberForm : public QWidget {
    Q_OBJECT
public:
    MemberForm(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent = nullptr);

    // After the login: the municipality list. Throws db::DbError.
    void prepare();

    // Loads the member into the screen (editaSocio).
    void editaSocio(int id);
    // Clears the screen; with `newNumber`, proposes a registration number.
    void reset(bool newNumber);
    // "Novo Cadastro": reset with a new number, then the cursor in "CPF:".
    void novoCadastro();
    // "Salvar Dados". True when the record was saved (the `ok` flag).
    bool salvar();

    int idSocio() const { return idSocio_; }
    bool ok() const { return ok_; }
    // The standing panel, placed beside the search by the tab.
    QLabel* standingIndicator() const { return situacao_; }
    // The sub-tabs' pages: "Dados Adicionais", "Dependentes", "Posses e Culturas".
    QTabWidget* subTabs() const { return pages_; }
    // "Selecionar Imagem", one for the run: the member photo frame and the
    // dependents' frames open it.
    qv::ui::PhotoDialog* photoDialog();
    // The verification link of a member's card in its window (the member
    // under the search's cursor).
    void showCardLink(int id);

signals:
    // The member now on the screen: 0 after a reset (a new record).
    void shown(int id);
    // A card request of a member changed what the card counts show.
    void cardCountsChanged();
    // A save completed; the lists of members are to be refreshed.
    void saved(int id);
    // "Excluir Cadastro" with a member loaded: his id and the name shown.
    void removalRequested(int id, const QString& nome);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildMain();
    QWidget* buildAdditional();
    QWidget* buildSpouse(QWidget* parent);
    // Tab walks the form as it reads: left to right, top to bottom.
    void orderTabs();
    void fill(const qv::members::LoadedMember& m);
    qv::members::MemberData screenData() const;
    // "Renda:" as typed, by the amount rule; refused with its message.
    qv::TypedAmount rendaTyped() const;
    void showStanding(int inadimplente);
    void clearStanding();
    void cpfLeft();
    // "Imprimir Termo": checks, the save, then "Impressão de Cartelas".
    void imprimirTermo();
    void removerConjuge();
    // "Serviços": the services dialog of the loaded member.
    void servicos();
    void clearSpouse();
    // The photo frames (memberphoto.cpp): the member's, and the dependents'
    // whose photos the same dialog makes.
    void openPhoto();
    void takeDependentPhotos(DependentsTab* tab);
    void photoChosen(const qv::members::PhotoTarget& target, const QImage& picture);
    void dependentPhotoChosen(const qv::members::PhotoTarget& target, const QImage& picture);
    void photoSaved(int id);
    // Runs a database call, showing the client's message when it fails.
    bool run(const std::function<void()>& work);
    // "Pedir Cartão" of the member and of the dependent under the cursor.
    void pedirCartao();
    void takeDependentCards(DependentsTab* tab);

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    int idSocio_ = 0;
    bool ok_ = false;
    bool busy_ = false;
    // The phone as stored and as the screen showed it after the load.
    struct Kept {
        QString mask, stored, shown;
    };
    void showStored(QLineEdit* e, const QString& stored);
    QString storedOrTyped(QLineEdit* e) const;
    std::map<QLineEdit*, Kept> kept_;
    bool lookingUpCpf_ = false;
    // The photo on the frame while no store has taken it yet (a new
    // member, or a store that failed): the save stores it then.
    std::optional<QByteArray> photoPending_;
    // Which record is on the screen (each reset starts another), and the
    // one the photo dialog was opened for: a photo chosen for a new record
    // that was left unsaved belongs to no one.
    int record_ = 0;
    int photoRecord_ = -1;
    qv::ui::PhotoDialog* photoDialog_ = nullptr;
    DependentsTab* dependents_ = nullptr;
    CardDesk* cards_ = nullptr;

    QLabel* situacao_;
    QLabel* lblMatricula_;
    QLineEdit* matricula_;
    QLineEdit* nome_;
    QLineEdit* endereco_;
    QLineEdit* localidade_;
    QComboBox* cidade_;
    QLineEdit* cep_;
    QLineEdit* cpf_;
    QLineEdit* ci_;
    qv::ui::DateField* nascimento_;
    qv::ui::DateField* associacao_;
    QButtonGroup* tipoSocio_;
    QButtonGroup* sexo_;
    QLineEdit* email_;
    QLineEdit* ct_;
    qv::ui::PhotoFrame* foto_;

    QTabWidget* pages_;
    QLineEdit* apelido_;
    QLineEdit* fone_;
    QLineEdit* previdencia_;
    QLineEdit* cei_;
    QLineEdit* renda_;
    QLineEdit* tp_;
    QLineEdit* titulo_;
    QComboBox* civil_;
    qv::ui::DateField* dtaEstCivil_;
    QDoubleSpinBox* perdesc_;
    QLineEdit* pai_;
    QLineEdit* mae_;
    QLineEdit* obs_;
    QButtonGroup* atividade_;
    QListWidget* atividades_;

    QLineEdit* conjNome_;
    QLineEdit* conjCi_;
    QLineEdit* conjCpf_;
    qv::ui::DateField* conjNascimento_;
    QLineEdit* conjProfissao_;
    QCheckBox* conjDependente_;

    QPushButton* btnNovo_;
    QPushButton* btnSalvar_;
    QPushButton* btnExcluir_;
    QPushButton* btnServicos_;
    QPushButton* btnRemoverConjuge_;
    QPushButton* btnCartao_;
};
