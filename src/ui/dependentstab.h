#pragma once
// "Dependentes": the member's dependents with their photos, the group that
// includes or updates one, and the removal.

#include <QHash>

#include "members/dependents.h"
#include "ui/memberpage.h"

class QButtonGroup;
class QComboBox;
class QImage;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qv::ui {
class DateField;
class PhotoFrame;
}  // namespace qv::ui

class DependentsTab : public qv::ui::MemberPage {
    Q_OBJECT
public:
    DependentsTab(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent = nullptr);

    void reload() override;

    // The dependent under the list's cursor; 0 when the list is empty.
    int selectedId() const;
    // The dependent loaded by a double click ("Atualizar"); 0 while including.
    int editingId() const { return editingId_; }
    QString typedName() const;
    // The input group's photo frame ("Foto") and the list's.
    qv::ui::PhotoFrame* inputPhoto() const { return fotoInput_; }
    qv::ui::PhotoFrame* listPhoto() const { return fotoLista_; }
    // "Pedir Cartão" of the dependent under the cursor: it shows his card's state.
    QPushButton* cardButton() const { return btnCartao_; }

    // The photo dialog's "Selecionar": the input frame takes the picture (a
    // null image empties it). While updating a dependent the list's frame
    // takes it too and it is stored at once; a dependent being included
    // gets it with "Incluir".
    void acceptPhoto(const QImage& photo);

signals:
    // A click on either photo frame with a member loaded and a dependent
    // named: the photo dialog opens for the input frame's photo.
    void photoRequested();
    // The list's cursor is on this dependent (0: the list is empty); the
    // card-request button shows its state.
    void dependentSelected(int id);
    // "Pedir Cartão" for the dependent under the cursor (0: the list is empty).
    void cardRequested(int id);

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    // "Incluir" / "Atualizar".
    void gravar();
    void excluir();
    void enterUpdate(int row);
    // The list's data-change reaction: inputs cleared, "Incluir", and the
    // photo of the dependent under the cursor.
    void cursorMoved();
    void clearInputs();
    void showCpf(const QString& stored);
    // Fills the list and puts the cursor on `id` (the first row when absent).
    void fill(const QList<qv::members::Dependent>& rows, int id);
    void refill(int id);
    void photoClicked();
    // The stored photo of the dependent, read once per reload.
    QByteArray photoOf(int id);
    qv::members::Dependent typed() const;

    bool estouAtualizandoDep_ = false;
    int editingId_ = 0;
    QList<qv::members::Dependent> rows_;
    QHash<int, QByteArray> photos_;

    QTableWidget* grid_;
    qv::ui::PhotoFrame* fotoLista_;
    qv::ui::PhotoFrame* fotoInput_;
    QLineEdit* nome_;
    QComboBox* parentesco_;
    QLineEdit* ci_;
    QLineEdit* cpf_;
    qv::ui::DateField* nascimento_;
    QButtonGroup* sexo_;
    QPushButton* btnGravar_;
    QPushButton* btnExcluir_;
    QPushButton* btnCartao_;
};
