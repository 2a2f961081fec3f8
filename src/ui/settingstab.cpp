/*
 * Shows and saves the union's settings in three columns of groups inside a scroll area: union data
 * and logo, printer, receipt numbers and dues values, appearance, Pix, password, and the users and
 * board editors. fill reads every setting into shown_ and the fields, and each save writes one
 * group, passing shown_'s part as the old values when the call takes them. After a successful
 * save, shown_ is updated and the data module's configuration reloaded. Masked fields keep the
 * stored text beside the text shown in masked_, so a value stored in another form is written back
 * unchanged unless the user edits it. A chosen logo waits in logo_ until the union data are saved.
 */
#include "ui/settingstab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "admin/users.h"
#include "dues/pix.h"
#include "app/datamodule.h"
#include "ui/adminrun.h"
#include "members/member.h"
#include "ui/boarddialog.h"
#include "ui/formfields.h"
#include "ui/logodialog.h"
#include "ui/look.h"
#include "ui/looks.h"
#include "ui/picklist.h"
#include "ui/usersdialog.h"

namespace a = qv::admin;
using qv::ui::kCnpjMask;
using qv::ui::kFoneMask;
using qv::ui::maskedField;
using qv::ui::textField;

namespace {

QGroupBox* group(const QString& title, const char* name, QWidget* parent)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QLatin1String(name));
    return g;
}

QLineEdit* passwordField(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    return e;
}

// No spin buttons and right-aligned, so the field reads as a typed number.
QSpinBox* numberField(const char* name, int min, int max, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setAlignment(Qt::AlignRight);
    s->setMaximumWidth(110);
    return s;
}

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(28);
    return b;
}

// A "Salvar" at the right end of its group.
QHBoxLayout* atRight(QWidget* button)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    return row;
}

QLabel* note(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    l->setFont(f);
    return l;
}

// The CEP mask is local; the CNPJ and phone masks are shared from formfields.
const QString kCepMask = QStringLiteral("99999-999");

// The logo frame's size in pixels; showLogo scales the picture to fit inside it.
constexpr int kLogoWidth = 150;
constexpr int kLogoHeight = 136;

}  // namespace

SettingsTab::SettingsTab(qv::TDM& dm, qv::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dm_(dm), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("settingsTab"));
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(10);
    // The stretch factors give the three columns 4, 5 and 3 parts of the width.
    row->addWidget(buildDados(), 4);
    row->addWidget(buildValores(), 5);
    row->addWidget(buildSide(), 3);

    // A smaller screen scrolls rather than squeezing the fields.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollConfiguracoes"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(scroll);
}

QWidget* SettingsTab::buildDados()
{
    auto* col = new QWidget;
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);

    QGroupBox* dados = group(QStringLiteral("Dados do Sindicato"), "grpDadosSindicato", col);
    auto* f = new QFormLayout(dados);
    nome_ = textField("edtNomeEntidade", 150, dados);
    endereco_ = textField("edtEnderecoSindicato", 100, dados);
    municipio_ = textField("edtMunicipioSindicato", 50, dados);
    cnpj_ = maskedField("edtCNPJSindicato", kCnpjMask, dados);
    cep_ = maskedField("edtCEPSindicato", kCepMask, dados);
    fone_ = maskedField("edtFoneSindicato", kFoneMask, dados);
    f->addRow(QStringLiteral("Nome da Entidade:"), nome_);
    f->addRow(QStringLiteral("Endereço:"), endereco_);
    f->addRow(QStringLiteral("Município:"), municipio_);
    f->addRow(QStringLiteral("CNPJ:"), cnpj_);
    f->addRow(QStringLiteral("CEP:"), cep_);
    f->addRow(QStringLiteral("Fone:"), fone_);

    QGroupBox* logo = group(QStringLiteral("Logotipo do Sindicato"), "grpLogotipo", dados);
    auto* l = new QHBoxLayout(logo);
    logoFrame_ = new QLabel(logo);
    logoFrame_->setObjectName(QStringLiteral("imgLogo"));
    logoFrame_->setFixedSize(kLogoWidth, kLogoHeight);
    logoFrame_->setFrameShape(QFrame::StyledPanel);
    logoFrame_->setAlignment(Qt::AlignCenter);
    logoFrame_->setToolTip(QStringLiteral("Clique para escolher o logotipo"));
    logoFrame_->setCursor(Qt::PointingHandCursor);
    // The frame handles no clicks itself: eventFilter turns a left-button release on it into
    // logoClicked.
    logoFrame_->installEventFilter(this);
    usaFet_ = new QCheckBox(QStringLiteral("Usar logotipo da LAVRANA"), logo);
    usaFet_->setObjectName(QStringLiteral("chkUsaFet"));
    l->addWidget(logoFrame_);
    l->addWidget(usaFet_, 1, Qt::AlignTop);
    f->addRow(logo);

    auto* salvar = button(QStringLiteral("Salvar"), "btnSalvarDadosSindicato", dados);
    connect(salvar, &QPushButton::clicked, this, &SettingsTab::saveDados);
    f->addRow(atRight(salvar));
    v->addWidget(dados);

    QGroupBox* impressora = group(QStringLiteral("Impressora Recibos"), "grpImpressora", col);
    auto* i = new QVBoxLayout(impressora);
    // Button ids 0 (ink-jet or laser) and 1 (thermal) are the values savePrinter stores; fill
    // checks button 1 for any stored value that isn't zero.
    impressora_ = new QButtonGroup(this);
    auto* laser = new QRadioButton(QStringLiteral("Jato de Tinta/Laser"), impressora);
    laser->setObjectName(QStringLiteral("rbLaser"));
    auto* termica = new QRadioButton(QStringLiteral("Térmica/Não Fiscal"), impressora);
    termica->setObjectName(QStringLiteral("rbTermica"));
    impressora_->addButton(laser, 0);
    impressora_->addButton(termica, 1);
    i->addWidget(laser);
    i->addWidget(termica);
    // Only a choice made by the user stores it: a fill sets the buttons
    // without a click.
    connect(impressora_, &QButtonGroup::idClicked, this, &SettingsTab::savePrinter);
    v->addWidget(impressora);
    v->addStretch();
    return col;
}

QWidget* SettingsTab::buildValores()
{
    QGroupBox* valores =
        group(QStringLiteral("Valores, Numerações, Inadimplência e Rúbricas"), "grpValores", nullptr);
    auto* v = new QVBoxLayout(valores);
    v->setSpacing(4);

    QGroupBox* recibo =
        group(QStringLiteral("Recibo (As numerações são incrementadas autumaticamente)"), "grpRecibo", valores);
    auto* r = new QFormLayout(recibo);
    r->setVerticalSpacing(3);
    // Receipt numbers from 0 to 999999999, shown as they were read.
    recibo_ = numberField("spnRecibo", 0, 999999999, recibo);
    reciboS_ = numberField("spnReciboS", 0, 999999999, recibo);
    reciboE_ = numberField("spnReciboE", 0, 999999999, recibo);
    r->addRow(QStringLiteral("Numeração atual do recibo da Mensalidade Social:"), recibo_);
    r->addRow(QStringLiteral("Numeração atual do recibo de Saída:"), reciboS_);
    r->addRow(QStringLiteral("Numeração atual do recibo de Entrada:"), reciboE_);
    mesmo_ = new QCheckBox(
        QStringLiteral("Utilizar a mesma numeração (sequencial)\npara os recibos de entrada e saída"), recibo);
    mesmo_->setObjectName(QStringLiteral("chkMesmo"));
    r->addRow(mesmo_);
    v->addWidget(recibo);

    QGroupBox* social = group(QStringLiteral("Social"), "grpSocial", valores);
    auto* s = new QFormLayout(social);
    s->setVerticalSpacing(3);
    social_ = new QLineEdit(social);
    social_->setObjectName(QStringLiteral("edtSocial"));
    social_->setMaximumWidth(110);
    social_->setAlignment(Qt::AlignRight);
    s->addRow(QStringLiteral("Valor da mensalidade:"), social_);
    s->addRow(note(QStringLiteral("- Esse valor é integral e sem desconto. O desconto é estipulado no cadastro de "
                                  "cada sócio e calculado automaticamente."),
                   social));
    s->addRow(note(QStringLiteral("- Valor referente a 1(um) mês. Caso a cobraça for anual, semestral ou "
                                  "trimestral, dividir pelo nº de meses correspondente."),
                   social));
    // Both rubric choosers list the chart's Entrada accounts.
    rubricaMensa_ = qv::ui::PickList::chart(QStringLiteral("cbRubricaMensa"), dm_, qv::chart::Chart::Entrada, social);
    s->addRow(QStringLiteral("Rubrica da mensalidade social:"), rubricaMensa_);
    pagManual_ = new QCheckBox(
        QStringLiteral("Utilizar método de pagamento por intervalo\n(Os valores são colocados manualmente)"), social);
    pagManual_->setObjectName(QStringLiteral("chkPagManual"));
    s->addRow(pagManual_);
    v->addWidget(social);

    QGroupBox* inad = group(QStringLiteral("Inadimplência"), "grpInadimplencia", valores);
    auto* g = new QGridLayout(inad);
    // The months a member may owe and still be up to date, from 0 to 99.
    meses_ = numberField("spnMeses", 0, 99, inad);
    meses_->setFixedWidth(48);
    g->setVerticalSpacing(2);
    g->addWidget(new QLabel(QStringLiteral("Para um associado estar Em Dia ele pode estar devendo até:"), inad), 0, 0);
    g->addWidget(meses_, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("mes(es)."), inad), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Após isso ele estará inadimplente."), inad), 1, 0, 1, 3);
    g->setColumnStretch(3, 1);
    v->addWidget(inad);

    QGroupBox* conv = group(QStringLiteral("Convênios"), "grpConvenios", valores);
    auto* c = new QFormLayout(conv);
    codContabil_ = qv::ui::PickList::chart(QStringLiteral("cbCodContabil"), dm_, qv::chart::Chart::Entrada, conv);
    c->addRow(QStringLiteral("Rubrica"), codContabil_);
    rubricaCaixa_ = textField("edtRubricaCaixa", 20, conv);
    rubricaCaixa_->setMaximumWidth(160);
    c->addRow(QStringLiteral("Rubrica contábil do Caixa:"), rubricaCaixa_);
    v->addWidget(conv);

    auto* salvar = button(QStringLiteral("Salvar"), "btnSalvarValores", valores);
    connect(salvar, &QPushButton::clicked, this, &SettingsTab::saveValores);
    v->addLayout(atRight(salvar));
    v->addStretch();
    return valores;
}

QWidget* SettingsTab::buildSide()
{
    auto* col = new QWidget;
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);

    QGroupBox* look = group(QStringLiteral("Alerar a aparência"), "grpAparencia", col);
    auto* l = new QVBoxLayout(look);
    l->addWidget(new QLabel(QStringLiteral("Cor dos botões e molduras"), look));
    aparencia_ = new QComboBox(look);
    aparencia_->setObjectName(QStringLiteral("cbAparencia"));
    aparencia_->addItems(qv::ui::lookCaptions());
    auto* salvarLook = button(QStringLiteral("Salvar"), "btnSalvarAparencia", look);
    connect(salvarLook, &QPushButton::clicked, this, &SettingsTab::saveAparencia);
    auto* lr = new QHBoxLayout;
    lr->addWidget(aparencia_, 1);
    lr->addWidget(salvarLook);
    l->addLayout(lr);
    v->addWidget(look);

    QGroupBox* pix = group(QStringLiteral("Pix para cobranças"), "grpPix", col);
    auto* px = new QFormLayout(pix);
    pixChave_ = textField("edtPixChave", qv::dues::pix::kKeyMax, pix);
    pixChave_->setPlaceholderText(QStringLiteral("CPF, CNPJ, e-mail, +55 celular ou chave aleatória"));
    pixNome_ = textField("edtPixNome", 60, pix);
    pixCidade_ = textField("edtPixCidade", 50, pix);
    px->addRow(QStringLiteral("Chave Pix:"), pixChave_);
    px->addRow(QStringLiteral("Nome do recebedor:"), pixNome_);
    px->addRow(QStringLiteral("Cidade do recebedor:"), pixCidade_);
    px->addRow(note(QStringLiteral("- Com a chave preenchida, as cartas de cobrança e os recibos de mensalidade "
                                   "impressos em folha trazem o QR Code Pix. Deixe em branco para não imprimir."),
                    pix));
    auto* salvarPix = button(QStringLiteral("Salvar"), "btnSalvarPix", pix);
    connect(salvarPix, &QPushButton::clicked, this, &SettingsTab::savePix);
    px->addRow(atRight(salvarPix));
    v->addWidget(pix);

    QGroupBox* senha = group(QStringLiteral("Alteração da senha de acesso"), "grpSenha", col);
    auto* f = new QFormLayout(senha);
    senhaAtual_ = passwordField("edtSenhaAtual", senha);
    novaSenha_ = passwordField("edtNovaSenha", senha);
    confirmaSenha_ = passwordField("edtConfirmarSenha", senha);
    f->addRow(QStringLiteral("Senha atual:"), senhaAtual_);
    f->addRow(QStringLiteral("Nova senha:"), novaSenha_);
    f->addRow(QStringLiteral("Confirmar nova senha:"), confirmaSenha_);
    auto* salvarSenha = button(QStringLiteral("Salvar"), "btnSalvarSenha", senha);
    connect(salvarSenha, &QPushButton::clicked, this, &SettingsTab::changePassword);
    f->addRow(atRight(salvarSenha));
    v->addWidget(senha);

    QGroupBox* admin = group(QStringLiteral("Usuários e Diretoria"), "grpUsuarios", col);
    auto* a = new QVBoxLayout(admin);
    auto* usuarios = button(QStringLiteral("Editar Usuários"), "btnEditarUsuarios", admin);
    connect(usuarios, &QPushButton::clicked, this, &SettingsTab::editUsers);
    auto* diretoria = button(QStringLiteral("Cadastrar Diretoria e Conselho fiscal"), "btnDiretoria", admin);
    connect(diretoria, &QPushButton::clicked, this, &SettingsTab::editBoard);
    a->addWidget(usuarios);
    a->addWidget(diretoria);
    v->addWidget(admin);
    v->addStretch();
    return col;
}

void SettingsTab::showMasked(QLineEdit* e, const QString& mask, const QString& stored)
{
    // The mask is set before the text so the text is fitted to it.
    e->setInputMask(mask);
    e->setText(stored);
    // A value stored in another form (without its punctuation, an older
    // eight-digit phone) is shown as stored rather than forced into the mask.
    if (!qv::members::blankMask(stored) && e->displayText() != stored) {
        e->setInputMask(QString());
        e->setText(stored);
    }
    // Records the pair that maskedValue compares against.
    masked_[e] = Masked{stored, e->displayText()};
}

QString SettingsTab::maskedValue(const QLineEdit* e) const
{
    const auto it = masked_.constFind(e);
    // Unchanged since shown: the stored text goes back as it was, not in its masked form. Edited,
    // or never shown through showMasked: the text on the screen.
    if (it != masked_.constEnd() && e->displayText() == it->shown)
        return it->stored;
    return e->displayText();
}

void SettingsTab::fill()
{
    a::UnionSettings u;
    try {
        // A false result from run ends the fill silently and leaves every field as it was; a
        // DbError is reported.
        if (!dm_.run([&] { u = a::loadSettings(dm_.db(), dm_.session.codStr); }))
            return;
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
        return;
    }
    // shown_ is the baseline that saveDados and saveValores pass as the values being replaced.
    shown_ = u;
    // A logo chosen but not saved is dropped when the settings are read again.
    logo_.reset();

    nome_->setText(u.dados.nome);
    endereco_->setText(u.dados.endereco);
    municipio_->setText(u.dados.municipio);
    showMasked(cnpj_, kCnpjMask, u.dados.cnpj);
    showMasked(cep_, kCepMask, u.dados.cep);
    showMasked(fone_, kFoneMask, u.dados.fone);
    // Cursor at the start, so a text longer than its field shows its beginning.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setCursorPosition(0);
    usaFet_->setChecked(u.dados.usaFet);
    showLogo();

    const a::Values& v = u.valores;
    recibo_->setValue(v.recibo);
    reciboS_->setValue(v.reciboS);
    reciboE_->setValue(v.reciboE);
    mesmo_->setChecked(v.mesmo);
    social_->setText(v.social.toPlain());
    pagManual_->setChecked(v.pagManual);
    meses_->setValue(v.meses);
    rubricaCaixa_->setText(v.rubricaCaixa);
    // Each list is refilled before its id is set, so an account added since the last fill can be
    // found. An id that isn't listed leaves no choice rather than a wrong one.
    for (auto [list, id] : {std::pair{rubricaMensa_, v.rubricaMensa}, std::pair{codContabil_, v.codContabil}}) {
        list->refill();
        if (!list->setCurrentId(id))
            list->clearChoice();
    }

    if (QAbstractButton* b = impressora_->button(u.impressora != 0 ? 1 : 0))
        b->setChecked(true);
    pixChave_->setText(u.pix.chave);
    // A union without Pix yet starts from its own name and town.
    pixNome_->setText(u.pix.chave.isEmpty() && u.pix.nome.isEmpty() ? u.dados.nome : u.pix.nome);
    pixCidade_->setText(u.pix.chave.isEmpty() && u.pix.cidade.isEmpty() ? u.dados.municipio : u.pix.cidade);
    for (QLineEdit* e : {pixChave_, pixNome_, pixCidade_})
        e->setCursorPosition(0);
    const int look = dm_.session.aparencia;
    // A stored look outside the list of captions shows the first one.
    aparencia_->setCurrentIndex(look >= 0 && look < aparencia_->count() ? look : 0);
}

void SettingsTab::showLogo()
{
    const QByteArray jpeg = shownLogo();
    QPixmap pix;
    if (!jpeg.isEmpty() && pix.loadFromData(jpeg)) {
        logoFrame_->setPixmap(
            pix.scaled(logoFrame_->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        logoFrame_->setText(QString());
    } else {
        logoFrame_->setPixmap(QPixmap());
        logoFrame_->setText(QStringLiteral("Sem logotipo"));
    }
}

// The logo is only shown here; it is written with the union data by saveDados.
void SettingsTab::setPendingLogo(const QByteArray& jpeg)
{
    logo_ = jpeg;
    showLogo();
}

qv::admin::UnionData SettingsTab::screenDados() const
{
    return {nome_->text(),      endereco_->text(),   municipio_->text(),  maskedValue(cnpj_),
            maskedValue(cep_), maskedValue(fone_), usaFet_->isChecked()};
}

void SettingsTab::saveDados()
{
    const a::UnionData edited = screenDados();
    const std::optional<QByteArray> logo = logo_;
    const qv::WriteToken token;
    // The old data in shown_ and the edited ones both go to the save, with the pending logo when
    // there is one.
    if (!qv::ui::runAdmin(dm_, dialogs_, [&] { return a::saveUnionData(dm_.db(), dm_.session, shown_.dados, edited, logo, token); }))
        return;
    shown_.dados = edited;
    // The logo becomes the one shown only when it was sent and the own-logo box is off. Otherwise
    // it stays pending in logo_.
    if (logo && !edited.usaFet) {
        shown_.logo = *logo;
        logo_.reset();
    }
    // Each masked field's baseline becomes what was just saved: an untouched field keeps its
    // stored text, an edited one now counts its screen text as stored.
    for (QLineEdit* e : {cnpj_, cep_, fone_})
        masked_[e] = Masked{maskedValue(e), e->displayText()};
    try {
        // The data are saved already, so a failure to reload the configuration is only reported.
        dm_.run([&] { dm_.reloadConfig(); });
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
    }
}

void SettingsTab::savePix()
{
    const a::PixSettings typed{pixChave_->text(), pixNome_->text(), pixCidade_->text()};
    const qv::WriteToken token;
    if (!qv::ui::runAdmin(dm_, dialogs_, [&] { return a::savePix(dm_.db(), dm_.session, typed, token); }))
        return;
    try {
        // Reads the key back as stored, so the field and the message below show what the server
        // kept.
        dm_.run([&] {
            shown_.pix = a::loadSettings(dm_.db(), dm_.session.codStr).pix;
            dm_.reloadConfig();
        });
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
    }
    // The key as stored: digits only for a CPF, lower case for an e-mail.
    pixChave_->setText(shown_.pix.chave);
    // An empty key switches the Pix QR Code off, and the message says so instead of reporting a
    // save.
    dialogs_.message(shown_.pix.chave.isEmpty() ? QStringLiteral("Pix desativado: as cobranças saem sem QR Code.")
                                                : QStringLiteral("Dados do Pix salvos com sucesso!"));
}

void SettingsTab::saveValores()
{
    a::ValuesInput in;
    in.recibo = recibo_->value();
    in.reciboS = reciboS_->value();
    in.reciboE = reciboE_->value();
    in.mesmo = mesmo_->isChecked();
    in.social = social_->text();
    // With no account chosen the optional is left empty, and the rubric already stored is kept
    // (see value_or below).
    if (const int id = rubricaMensa_->currentId())
        in.rubricaMensa = id;
    in.pagManual = pagManual_->isChecked();
    in.meses = meses_->value();
    if (const int id = codContabil_->currentId())
        in.codContabil = id;
    in.rubricaCaixa = rubricaCaixa_->text();
    const qv::WriteToken token;
    if (!qv::ui::runAdmin(dm_, dialogs_, [&] { return a::saveValues(dm_.db(), dm_.session, shown_.valores, in, token); }))
        return;
    a::Values& v = shown_.valores;
    v.recibo = in.recibo;
    v.reciboS = in.reciboS;
    v.reciboE = in.reciboE;
    v.mesmo = in.mesmo;
    // The amount is stored as parsed: text that doesn't parse becomes zero, and the field is
    // rewritten from it below.
    v.social = qv::Money::parse(in.social).value_or(qv::Money());
    v.rubricaMensa = in.rubricaMensa.value_or(v.rubricaMensa);
    v.pagManual = in.pagManual;
    v.meses = in.meses;
    v.codContabil = in.codContabil.value_or(v.codContabil);
    v.rubricaCaixa = in.rubricaCaixa;
    social_->setText(v.social.toPlain());
    try {
        dm_.run([&] { dm_.reloadConfig(); });
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
    }
    // Emitted after the configuration reload, even when that reload failed.
    emit valuesSaved();
}

void SettingsTab::savePrinter(int impressora)
{
    const qv::WriteToken token;
    // Reached only by a user's click, since fill checks the buttons without emitting idClicked.
    if (!qv::ui::runAdmin(dm_, dialogs_, [&] { return a::setPrinter(dm_.db(), dm_.session, impressora, token); })) {
        // Not stored: the buttons show what is.
        if (QAbstractButton* b = impressora_->button(shown_.impressora != 0 ? 1 : 0))
            b->setChecked(true);
        return;
    }
    shown_.impressora = impressora;
    // The configuration is patched in place instead of reloaded, and only when it already holds
    // the key.
    if (const int at = dm_.config.indexOf(QStringLiteral("impressora")); at >= 0)
        dm_.config.setValue(at, impressora);
}

void SettingsTab::saveAparencia()
{
    const int look = aparencia_->currentIndex();
    // The look is applied at once, and the session remembers it only when the save succeeds.
    qv::ui::applyLook(look);
    const qv::WriteToken token;
    if (qv::ui::runAdmin(dm_, dialogs_, [&] { return a::saveAppearance(dm_.db(), dm_.session, look, token); }))
        dm_.session.aparencia = look;
}

void SettingsTab::changePassword()
{
    const a::PasswordChange in{senhaAtual_->text(), novaSenha_->text(), confirmaSenha_->text()};
    const qv::WriteToken token;
    // The install's password key goes with the change; validation and the refusal message belong
    // to changeOwnPassword and runAdmin.
    if (qv::ui::runAdmin(dm_, dialogs_, [&] { return a::changeOwnPassword(dm_.db(), dm_.session, dm_.install().passwordKey, in, token); }))
        dialogs_.message(QStringLiteral("Senha alterada com sucesso!"));
}

void SettingsTab::editUsers()
{
    // The users and board editors need the Settings area; the logo needs Agreements.
    if (!qv::allowed(dm_.session, qv::Area::Settings)) {
        dialogs_.message(qv::kNoUpdatePermission);
        return;
    }
    UsersDialog dlg(dm_, dialogs_, window());
    dlg.exec();
}

void SettingsTab::editBoard()
{
    if (!qv::allowed(dm_.session, qv::Area::Settings)) {
        dialogs_.message(qv::kNoUpdatePermission);
        return;
    }
    BoardDialog dlg(dm_, dialogs_, window());
    // The board dialog opens only when its data could be read.
    if (dlg.load())
        dlg.exec();
}

void SettingsTab::logoClicked()
{
    if (!qv::allowed(dm_.session, qv::Area::Agreements)) {
        dialogs_.message(qv::kNoUpdatePermission);
        return;
    }
    qv::ui::LogoDialog dlg(dialogs_, shownLogo(), window());
    // A cancelled dialog, or one closed without a change, leaves any pending logo as it was.
    if (dlg.exec() == QDialog::Accepted && dlg.changed())
        setPendingLogo(dlg.chosen());
}

bool SettingsTab::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release opens the logo dialog, and that event goes no further.
    if (watched == logoFrame_ && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        logoClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
