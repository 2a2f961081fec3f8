/*
 * Lists, registers, deletes and prints the services of one member in a modal dialog. load must run
 * before exec: it fills the service catalogue and then calls refresh, which reads the member's
 * services under filter_ into services_ and the grid. Registering and deleting each write through
 * the members module and then call refresh again, and filtrar replaces filter_ before doing the
 * same. Printing and reportPdf render services_ as last listed, so the report follows the filter
 * in force.
 */
#include "ui/servicesdialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "db/dates.h"
#include "printing/memberreports.h"
#include "printing/render/pdfrender.h"
#include "ui/datefield.h"
#include "ui/fieldrules.h"
#include "ui/gridlist.h"
#include "ui/look.h"
#include "ui/operation.h"
#include "ui/pdfpreview.h"

namespace m = qv::members;

namespace {

// Buttons that never become the default, so Enter in a field does not press one of them.
QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// "dd/mm/aaaa hh:mm" as the list shows a service's moment.
QString shown(const QDateTime& d)
{
    // An invalid moment shows as an empty cell.
    return d.isValid() ? qv::dates::toScreen(d.date()) + QLatin1Char(' ') + d.time().toString(QStringLiteral("hh:mm"))
                       : QString();
}

}  // namespace

ServicesDialog::ServicesDialog(qv::TDM& dm, int idSocio, const QString& nome, const QString& matricula,
                               QWidget* parent)
    : QDialog(parent), dm_(dm), idSocio_(idSocio), nome_(nome), matricula_(matricula)
{
    setObjectName(QStringLiteral("frmServicos"));
    setWindowTitle(m::kServicesTitle);
    setModal(true);

    auto* socio = new QLabel(nome, this);
    socio->setObjectName(QStringLiteral("pnlNomeSocio"));
    socio->setTextFormat(Qt::PlainText);
    socio->setAlignment(Qt::AlignCenter);
    socio->setFrameShape(QFrame::StyledPanel);
    socio->setMinimumHeight(30);
    QFont bold = socio->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    socio->setFont(bold);

    // Registering a service.
    auto* novo = new QGroupBox(this);
    servico_ = new QComboBox(novo);
    servico_->setObjectName(QStringLiteral("cbServico"));
    servico_->setMinimumContentsLength(30);
    data_ = new qv::ui::DateField(QStringLiteral("dtServico"), dm.dialogs(), novo);
    // A new service starts on today's date and the current time.
    data_->setDate(QDate::currentDate());
    // Only whole times can be typed: what is written is always a time.
    hora_ = new QTimeEdit(QTime::currentTime(), novo);
    hora_->setObjectName(QStringLiteral("tmServico"));
    hora_->setDisplayFormat(QStringLiteral("HH:mm"));
    obs_ = new QLineEdit(novo);
    obs_->setObjectName(QStringLiteral("edtObsServico"));
    qv::ui::limitChars(obs_, m::kServiceObsMax);
    auto* cadastrar = button(QStringLiteral("Cadastrar"), "btnCadastrarServico", novo);
    auto* g = new QGridLayout(novo);
    g->addWidget(new QLabel(QStringLiteral("Serviço prestado:"), novo), 0, 0);
    g->addWidget(servico_, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Data e hora:"), novo), 1, 0);
    g->addWidget(data_, 1, 1);
    g->addWidget(hora_, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Outros/Observações:"), novo), 2, 0);
    g->addWidget(obs_, 2, 1, 1, 3);
    g->addWidget(cadastrar, 3, 3, Qt::AlignRight);
    g->setColumnStretch(3, 1);

    // The date filter of the list.
    de_ = new qv::ui::DateField(QStringLiteral("dtMostrarDia"), dm.dialogs(), this);
    ate_ = new qv::ui::DateField(QStringLiteral("dtAteDia"), dm.dialogs(), this);
    auto* consultar = button(QStringLiteral("Consultar"), "btnConsultarServicos", this);
    auto* nota = new QLabel(m::kDatesNote, this);
    nota->setObjectName(QStringLiteral("lblNotaDatas"));
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Mostrar dia: "), this));
    filtro->addWidget(de_);
    filtro->addWidget(new QLabel(QStringLiteral("até dia:"), this));
    filtro->addWidget(ate_);
    filtro->addWidget(consultar);
    filtro->addWidget(nota, 1);

    grid_ = qv::ui::gridList(QStringLiteral("grdServicos"),
                             {QStringLiteral("Serviço"), QStringLiteral("Data e hora"),
                              QStringLiteral("Outros/Observações")},
                             this);
    // The service and moment columns fit their texts; the observations take the rest of the width.
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    auto* excluir = button(QStringLiteral("Excluir item selecionado"), "btnExcluirServico", this);
    auto* imprimir = button(QStringLiteral("Imprimir Serviços"), "btnImprimirServicos", this);
    auto* voltar = button(QStringLiteral("Voltar"), "btnVoltar", this);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(excluir);
    botoes->addStretch();
    botoes->addWidget(imprimir);
    botoes->addWidget(voltar);

    auto* box = new QVBoxLayout(this);
    box->addWidget(socio);
    box->addWidget(novo);
    box->addLayout(filtro);
    box->addWidget(grid_, 1);
    box->addLayout(botoes);

    connect(cadastrar, &QPushButton::clicked, this, &ServicesDialog::cadastrar);
    connect(consultar, &QPushButton::clicked, this, &ServicesDialog::filtrar);
    connect(excluir, &QPushButton::clicked, this, &ServicesDialog::excluir);
    connect(imprimir, &QPushButton::clicked, this, &ServicesDialog::imprimir);
    connect(voltar, &QPushButton::clicked, this, &QDialog::accept);
    qv::ui::fitToScreen(this, QSize(760, 560));
}

bool ServicesDialog::load()
{
    QList<m::ServiceType> types;
    // runReported returns false when the read failed, after telling the user. The combo box is
    // then left as it was.
    if (!qv::ui::runReported(dm_, [&] { types = m::serviceTypes(dm_.db(), dm_.session); }))
        return false;
    servico_->clear();
    for (const m::ServiceType& t : types)
        servico_->addItem(t.servico, t.id);
    // No service is preselected; cadastrar sends 0 for none and leaves the answer to
    // registerService.
    servico_->setCurrentIndex(-1);
    return refresh();
}

bool ServicesDialog::refresh()
{
    QList<m::Service> list;
    // services_ and the grid are replaced only after a successful read, so a failure leaves the
    // last list on the screen.
    if (!qv::ui::runReported(dm_, [&] { list = m::loadServices(dm_.db(), dm_.session, idSocio_, filter_); }))
        return false;
    services_ = list;
    // Emptying the grid first drops every old row before the new count is set.
    grid_->setRowCount(0);
    grid_->setRowCount(int(services_.size()));
    for (int i = 0; i < services_.size(); ++i) {
        const m::Service& s = services_[i];
        qv::ui::setGridRow(grid_, i, s.id, {s.servico, shown(s.data), s.obs});
    }
    if (!services_.isEmpty())
        grid_->setCurrentCell(0, 0);
    return true;
}

void ServicesDialog::cadastrar()
{
    // A date that can't be committed stops the registration before anything is written.
    if (!data_->commit())
        return;
    m::ServiceInput in;
    in.idSocio = idSocio_;
    in.idServico = servico_->currentIndex() < 0 ? 0 : servico_->currentData().toInt();
    in.data = data_->date();
    in.hora = hora_->time();
    in.obs = obs_->text();
    const qv::WriteToken token;
    m::ServiceOutcome r;
    if (!qv::ui::runReported(dm_, [&] { r = m::registerService(dm_.db(), dm_.session, in, token); }))
        return;
    // A refusal by the members module (r.ok false) is shown and keeps the typed observation for
    // another try.
    if (!r.ok) {
        dm_.dialogs().message(r.message);
        return;
    }
    // Only the observation is cleared after success; service, date and time stay for the next
    // entry.
    obs_->clear();
    refresh();
}

void ServicesDialog::filtrar()
{
    // Both dates must commit. filter_ is kept, so every later refresh (after a registration or
    // deletion) lists the same range.
    if (!de_->commit() || !ate_->commit())
        return;
    filter_ = {de_->date(), ate_->date()};
    refresh();
}

void ServicesDialog::excluir()
{
    // The id read from the selected row must also be in services_, because the deletion needs the
    // whole Service record.
    const int id = qv::ui::gridCurrentId(grid_);
    const auto it = std::find_if(services_.cbegin(), services_.cend(), [id](const m::Service& s) { return s.id == id; });
    if (id == 0 || it == services_.cend())
        return;
    const m::Service service = *it;
    const qv::WriteToken token;
    qv::ActionDialogs asked(dm_.dialogs());
    m::ServiceOutcome r;
    if (!qv::ui::runReported(dm_, [&] { r = m::deleteService(dm_.db(), dm_.session, asked, service, token); }))
        return;
    // The message is shown whether or not the deletion succeeded; the list is reread only after
    // success.
    if (!r.message.isEmpty())
        dm_.dialogs().message(r.message);
    if (r.ok)
        refresh();
}

QByteArray ServicesDialog::reportPdf()
{
    qv::printing::UnionHeader header;
    // An empty array tells imprimir and other callers that there is nothing to show.
    if (!qv::ui::runReported(dm_, [&] { header = qv::printing::loadUnionHeader(dm_.db(), dm_.session.codStr); }))
        return {};
    // The report shows the name and registration number given to the constructor and the services
    // as they are listed.
    return qv::report::renderPdf(qv::printing::rpServicos(),
                                 qv::printing::servicesData(header, nome_, matricula_, services_));
}

void ServicesDialog::imprimir()
{
    const QByteArray pdf = reportPdf();
    if (pdf.isEmpty())
        return;
    PdfPreview preview(pdf, QStringLiteral("Relatório de Serviços Prestados"), dm_.dialogs(), this);
    preview.exec();
}
