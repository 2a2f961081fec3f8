#pragma once
// The tab "Configurações": the union's data and logo, the dues values and
// receipt counters, the receipt printer, the user's look, his password,
// and the doors to the users and board dialogs.

#include <QByteArray>
#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

#include "admin/unionsettings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qv::ui {
class PickList;
}

namespace qv {
class Dialogs;
class TDM;
}

class SettingsTab : public QWidget {
    Q_OBJECT
public:
    SettingsTab(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent = nullptr);

    // Every field from the union's settings, at the first show and each
    // time the tab is selected; what was typed and not saved is dropped.
    void fill();

    // The picture the logo frame shows (empty for none).
    QByteArray shownLogo() const { return logo_.value_or(shown_.logo); }
    // Puts a new logo in the frame, stored by the next "Salvar" of the
    // union's data; an empty array empties the frame.
    void setPendingLogo(const QByteArray& jpeg);

signals:
    // The values were saved: the receipt counters and the dues form show
    // them again.
    void valuesSaved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildDados();
    QWidget* buildValores();
    QWidget* buildSide();

    void saveDados();
    void saveValores();
    void savePrinter(int impressora);
    void savePix();
    void saveAparencia();
    void changePassword();
    void editUsers();
    void editBoard();
    void logoClicked();
    void showLogo();

    qv::admin::UnionData screenDados() const;
    // A masked field's value: as stored while it still shows what the
    // fill put there (stored values may predate the mask), else as typed.
    QString maskedValue(const QLineEdit* e) const;
    void showMasked(QLineEdit* e, const QString& mask, const QString& stored);

    qv::TDM& dm_;
    qv::Dialogs& dialogs_;
    qv::admin::UnionSettings shown_;
    std::optional<QByteArray> logo_;  // a logo chosen or emptied, not saved yet
    struct Masked {
        QString stored;
        QString shown;
    };
    QHash<const QLineEdit*, Masked> masked_;

    QLineEdit* nome_ = nullptr;
    QLineEdit* endereco_ = nullptr;
    QLineEdit* municipio_ = nullptr;
    QLineEdit* cnpj_ = nullptr;
    QLineEdit* cep_ = nullptr;
    QLineEdit* fone_ = nullptr;
    QLabel* logoFrame_ = nullptr;
    QCheckBox* usaFet_ = nullptr;

    QSpinBox* recibo_ = nullptr;
    QSpinBox* reciboS_ = nullptr;
    QSpinBox* reciboE_ = nullptr;
    QCheckBox* mesmo_ = nullptr;
    QLineEdit* social_ = nullptr;
    qv::ui::PickList* rubricaMensa_ = nullptr;
    QCheckBox* pagManual_ = nullptr;
    QSpinBox* meses_ = nullptr;
    qv::ui::PickList* codContabil_ = nullptr;
    QLineEdit* rubricaCaixa_ = nullptr;

    QButtonGroup* impressora_ = nullptr;
    QLineEdit* pixChave_ = nullptr;
    QLineEdit* pixNome_ = nullptr;
    QLineEdit* pixCidade_ = nullptr;
    QComboBox* aparencia_ = nullptr;
    QLineEdit* senhaAtual_ = nullptr;
    QLineEdit* novaSenha_ = nullptr;
    QLineEdit* confirmaSenha_ = nullptr;
};
