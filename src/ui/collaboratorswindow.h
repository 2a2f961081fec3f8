#pragma once
// "Cadastro de Colaboradores": the union's staff. The group "Cadastro"
// includes or updates one collaborator with his photo; the group
// "Consulta" lists them with the selected one's photo and card state, and
// acts on him (deletion, attachments, card request).

#include <QDialog>
#include <QHash>

#include "cards/collaborators.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QImage;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qv {
class Dialogs;
class TDM;
}  // namespace qv

namespace qv::ui {
class DateField;
class PhotoDialog;
class PhotoFrame;
}  // namespace qv::ui

class CollaboratorsWindow : public QDialog {
    Q_OBJECT
public:
    CollaboratorsWindow(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent = nullptr);

    // Reads the list again, the cursor on `id` (the first row when absent).
    void reload(int id = 0);

    // The collaborator under the list's cursor; 0 when the list is empty.
    int selectedId() const;
    const qv::cards::Collaborator* selected() const;
    // The one loaded by a double click ("Atualizar"); 0 while including.
    int editingId() const { return editingId_; }
    qv::ui::PhotoFrame* formPhoto() const { return fotoCadastro_; }
    qv::ui::PhotoFrame* listPhoto() const { return fotoConsulta_; }
    QPushButton* cardButton() const { return btnCartao_; }
    qv::ui::PhotoDialog* photoDialog();

    // The photo dialog's "Selecionar": the form's frame takes the picture
    // (a null image empties it); the save stores it.
    void acceptPhoto(const QImage& photo);

signals:
    // The list's cursor is on this collaborator (0: the list is empty),
    // after the card button went back to "Pedir Cartão".
    void collaboratorSelected(int id);
    // "Pedir Cartão" with a collaborator under the cursor.
    void cardRequested(int id);
    // "Sorteio" with a collaborator under the cursor.
    void raffleRequested(int id);
    // A collaborator was deleted: the card counts change.
    void collaboratorsChanged();

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    void gravar();
    void excluir();
    void anexos();
    void pedirCartao();
    void enterUpdate(int row);
    void cursorMoved();
    void novoCadastro();
    void clearForm();
    void openPhoto();
    QByteArray photoOf(int id);
    qv::cards::Collaborator typed() const;
    bool run(const std::function<void()>& work);

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    bool salvando_ = false;
    int editingId_ = 0;
    QList<qv::cards::Collaborator> rows_;
    QHash<int, QByteArray> photos_;
    qv::ui::PhotoDialog* photoDialog_ = nullptr;

    QLineEdit* nome_;
    QLineEdit* cpf_;
    QLineEdit* rg_;
    QButtonGroup* sexo_;
    QLineEdit* endereco_;
    QComboBox* cidade_;
    QComboBox* escolaridade_;
    qv::ui::DateField* nascimento_;
    qv::ui::DateField* admissao_;
    QComboBox* civil_;
    QLineEdit* profissional_;
    QLineEdit* telefone_;
    QLineEdit* funcao_;
    QLineEdit* email_;
    QCheckBox* assessor_;
    qv::ui::PhotoFrame* fotoCadastro_;
    QPushButton* btnGravar_;
    QPushButton* btnNovo_;

    QTableWidget* grid_;
    qv::ui::PhotoFrame* fotoConsulta_;
    QPushButton* btnExcluir_;
    QPushButton* btnSorteio_;
    QPushButton* btnAnexos_;
    QPushButton* btnCartao_;
};
