/*
 * Three modal dialogs of the card flow: choosing a card type from pictures, confirming the
 * holder's data before issue, and showing a link as a QR symbol with its text. CardTypeDialog
 * keeps the choice in a QButtonGroup whose ids are the type numbers. current() and setCurrent()
 * find that group again by its object name, and clicking a picture checks its radio button.
 * CardConfirmDialog records whether the clerk refused the card, by the cancel button or Esc. On
 * confirm, it also records whether a provisional card is to be printed, for the caller to read
 * after exec().
 */
#include "ui/carddialogs.h"

#include <QKeyEvent>

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/dialogs.h"
#include "cards/requests.h"
#include "printing/render/cardprint.h"
#include "printing/render/qrimage.h"
#include "ui/look.h"

namespace c = qv::cards;

namespace {

// A card model's picture: a click chooses its card.
class Picture : public QLabel {
public:
    // choice_ is the radio button this picture selects; it belongs to the dialog, not to the
    // picture.
    Picture(QAbstractButton* choice, QWidget* parent) : QLabel(parent), choice_(choice)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // Only a left click selects the card, and the event still reaches QLabel.
        if (e->button() == Qt::LeftButton)
            choice_->setChecked(true);
        QLabel::mousePressEvent(e);
    }

private:
    QAbstractButton* choice_;
};

// Draws on the card's front art: a fixed heading in the top quarter and the type name,
// upper-cased, in the middle third. The font is width/12 pixels with a minimum of 9, so a width of
// 180 gives 15 px.
QPixmap model(int tipo, const QString& name, int width)
{
    QImage img = c::cardArt(c::Art::Front, width, tipo);
    QPainter p(&img);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(qMax(9, width / 12));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, img.width(), img.height() / 4), Qt::AlignCenter, QStringLiteral("LAVRANA"));
    p.setPen(QColor(0x22, 0x33, 0x22));
    p.drawText(QRect(0, img.height() / 3, img.width(), img.height() / 3), Qt::AlignCenter, name.toUpper());
    return QPixmap::fromImage(img);
}

// Object names by position in cardTypes(), so this list needs at least as many entries as that
// list has.
const char* const kChoiceNames[] = {"rbPadrao", "rbJovem", "rbAposentado", "rbMulher", "rbAssalariado", "rbViagem"};

}  // namespace

CardTypeDialog::CardTypeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfCartao"));
    setWindowTitle(QStringLiteral("Cartão do Associado"));
    setModal(true);
    auto* head = new QLabel(QStringLiteral("Selecione um dos modelos abaixo"), this);
    QFont f = head->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    head->setFont(f);

    auto* group = new QButtonGroup(this);
    group->setObjectName(QStringLiteral("rgTipoCartao"));
    auto* grid = new QGridLayout;
    const QList<c::CardType>& types = c::cardTypes();
    // Three cells per grid row: i/3 is the row and i%3 the column, so six types fill two rows.
    for (int i = 0; i < types.size(); ++i) {
        auto* choice = new QRadioButton(types[i].name, this);
        choice->setObjectName(QLatin1String(kChoiceNames[i]));
        // The button id is the type number rather than the list index, so checkedId() returns the
        // tipo directly.
        group->addButton(choice, types[i].tipo);
        auto* picture = new Picture(choice, this);
        picture->setObjectName(QStringLiteral("imgTipo%1").arg(types[i].tipo));
        picture->setPixmap(model(types[i].tipo, types[i].name, 180));
        auto* cell = new QVBoxLayout;
        cell->addWidget(picture, 0, Qt::AlignHCenter);
        cell->addWidget(choice, 0, Qt::AlignHCenter);
        grid->addLayout(cell, i / 3, i % 3);
    }
    // Starts on the type numbered 1, the same value current() falls back to.
    group->button(1)->setChecked(true);

    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("btnCancelarTipo"));
    auto* confirmar = new QPushButton(QStringLiteral("Confirmar seleção"), this);
    confirmar->setObjectName(QStringLiteral("btnConfirmarSelecao"));
    // Enter confirms the selection.
    confirmar->setDefault(true);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirmar, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelar);
    buttons->addWidget(confirmar);

    auto* box = new QVBoxLayout(this);
    box->addWidget(head);
    box->addLayout(grid);
    box->addLayout(buttons);
}

int CardTypeDialog::current() const
{
    const auto* group = findChild<QButtonGroup*>(QStringLiteral("rgTipoCartao"));
    // checkedId() is -1 when no button is checked, and any value that is not positive becomes 1.
    return group->checkedId() > 0 ? group->checkedId() : 1;
}

void CardTypeDialog::setCurrent(int tipo)
{
    auto* group = findChild<QButtonGroup*>(QStringLiteral("rgTipoCartao"));
    // A type number with no button is ignored and the current selection stays.
    if (QAbstractButton* b = group->button(tipo))
        b->setChecked(true);
}

CardConfirmDialog::CardConfirmDialog(const c::CardData& card, const QString& escolhido, qv::Dialogs& dialogs,
                                     QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfConfirmaCartao"));
    setWindowTitle(QStringLiteral("Verifique os Dados!"));
    setModal(true);
    auto* head = new QLabel(
        QStringLiteral("Verifique atentamente os dados do Sócio. O cartão será emitido exatamente conforme os dados abaixo."),
        this);
    head->setWordWrap(true);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    auto* warn = new QLabel(QStringLiteral("Caso tenha alguma informação incorreta ou faltando, cancele esse cartão, "
                                           "corriga as informações e gere novamente."),
                            this);
    warn->setWordWrap(true);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgCartao"));
    // The preview is drawn 470 px wide from the holder's data.
    picture->setPixmap(QPixmap::fromImage(c::cardPreview(card, 470)));
    auto* note = new QLabel(QStringLiteral("* A figura do cartão acima é apenas ilustrativa"), this);
    QFont small = note->font();
    small.setItalic(true);
    note->setFont(small);
    auto* tipo = new QLabel(escolhido, this);
    tipo->setObjectName(QStringLiteral("lblCartaoEscolhido"));
    QFont big = bold;
    big.setPointSizeF(big.pointSizeF() * 1.2);
    tipo->setFont(big);

    auto* confirmar = new QPushButton(QStringLiteral("Informações corretas. Confirmar cartão!"), this);
    confirmar->setObjectName(QStringLiteral("btnConfirmarCartao"));
    auto* cancelar = new QPushButton(QStringLiteral("Encontrei problemas. Cancelar cartão!"), this);
    cancelar->setObjectName(QStringLiteral("btnCancelarCartao"));
    // Enter confirms nothing by chance: the clerk reads the card first.
    confirmar->setAutoDefault(false);
    cancelar->setAutoDefault(false);
    connect(cancelar, &QPushButton::clicked, this, [this] {
        // Set before reject(), so the caller can read it once exec() has returned.
        refused_ = true;
        reject();
    });
    // dialogs is captured by reference and must outlive this dialog. The print question is asked
    // before accept(), and its answer is kept in provisional_.
    connect(confirmar, &QPushButton::clicked, this, [this, &dialogs] {
        provisional_ = dialogs.ask(c::kQuestionTitle, c::kPrintProvisional);
        accept();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(confirmar);
    buttons->addStretch();
    buttons->addWidget(cancelar);

    auto* box = new QVBoxLayout(this);
    box->addWidget(head);
    box->addWidget(warn);
    box->addWidget(picture, 0, Qt::AlignHCenter);
    box->addWidget(note, 0, Qt::AlignHCenter);
    box->addWidget(tipo, 0, Qt::AlignHCenter);
    box->addLayout(buttons);
}

void CardConfirmDialog::keyPressEvent(QKeyEvent* event)
{
    // Esc counts as a refusal too; the base class then rejects the dialog.
    if (event->key() == Qt::Key_Escape)
        refused_ = true;
    QDialog::keyPressEvent(event);
}

CardLinkDialog::CardLinkDialog(const QString& link, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfQR"));
    setWindowTitle(QStringLiteral("QR"));
    auto* symbol = new QLabel(this);
    symbol->setObjectName(QStringLiteral("imgQR"));
    QPixmap qr;
    // Loads the PNG bytes from qrPng. If they cannot be read, the pixmap stays null and the label
    // shows no symbol.
    qr.loadFromData(c::qrPng(link), "PNG");
    symbol->setPixmap(qr);
    auto* text = new QLabel(link, this);
    text->setObjectName(QStringLiteral("lblLink"));
    // Shown as plain text so the link is never read as rich text, and it can be selected with the
    // mouse to copy.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* box = new QVBoxLayout(this);
    box->addWidget(symbol, 0, Qt::AlignHCenter);
    box->addWidget(text, 0, Qt::AlignHCenter);
}
