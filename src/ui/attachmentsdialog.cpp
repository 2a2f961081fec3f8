/*
 * Lists, uploads, previews, opens and deletes the attached files of a member or a collaborator.
 * reload() reads the rows through run(). anexar() checks the choice, asks for a file, prepares it
 * and starts the upload on transfer_, and uploadFinished() writes the row and reloads the list. A
 * click shows the file's local copy or fetches it first, and fetched() shows it only if it is
 * still the active file (ativo_) and opens it if a double click asked for that (openWhenFetched_).
 * Both names tie results that arrive later to the user's most recent clicks, and leaving the
 * dialog aborts every transfer.
 */
#include "ui/attachmentsdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/datamodule.h"
#include "ui/fieldrules.h"
#include "ui/look.h"

namespace m = qv::members;

// The picture, as large as the area allows without distorting it.
class AttachmentImage : public QWidget {
public:
    using QWidget::QWidget;
    // The old image is replaced and the widget repainted.
    void setImage(const QImage& image)
    {
        image_ = image;
        update();
    }
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (image_.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The image is scaled to fit and centred; an 800×600 image in a 400×400 widget is drawn at
        // 400×300 with 50 pixels above and below.
        const QSize size = image_.size().scaled(this->size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), image_);
    }

private:
    QImage image_;
};

namespace {

// Pages of the preview area; at most one view shows.
enum Page { kBlank, kImage, kPdf, kNoPreviewPage };

void showProgress(QProgressBar* bar, qint64 done, qint64 total)
{
    // A total of 500 bytes gives a maximum of 1 and a value of 0; 2,048,000 bytes gives a maximum
    // of 2000.
    if (total <= 0)
        return;  // size not known yet: the bar keeps what it shows
    // Kilobytes: an int holds the size of any file sent here.
    bar->setMaximum(int(std::max<qint64>(1, total / 1024)));
    bar->setValue(int(done / 1024));
}

QLabel* note(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    QFont f = l->font();
    // Notes are drawn at 92% of the normal point size.
    f.setPointSizeF(f.pointSizeF() * 0.92);
    l->setFont(f);
    return l;
}

}  // namespace

// transfer_ is a child of the dialog, so it is destroyed with it.
AttachmentsDialog::AttachmentsDialog(qv::TDM& dm, qv::Dialogs& dialogs, m::AttachmentOwner owner, QWidget* parent)
    : QDialog(parent),
      dm_(dm),
      dialogs_(dialogs),
      owner_(std::move(owner)),
      transfer_(new m::AttachmentTransfer(m::AttachmentServer::from(dm.install()), this))
{
    // The object name depends on whether the owner is a member or a collaborator.
    setObjectName(owner_.kind == m::AttachmentOwner::Member ? QStringLiteral("TfAnexos")
                                                            : QStringLiteral("TfAnexosFunc"));
    setWindowTitle(m::kAttachmentsTitle + owner_.nome);
    setSizeGripEnabled(true);
    // anexar() calls chooser_ for the path, and an empty path stops the upload.
    chooser_ = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Anexar Documento"), QString(),
                                            m::fileFilters().join(QStringLiteral(";;")));
    };

    auto* left = new QWidget(this);
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->addWidget(buildUpload());
    leftBox->addWidget(buildList(), 1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(left);
    split->addWidget(buildPreview());
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setSizes({400, 600});
    auto* box = new QVBoxLayout(this);
    box->addWidget(split);
    qv::ui::fitToScreen(this, QSize(1040, 660));

    // The progress lambdas use the bars as their context, so they are disconnected if a bar is
    // destroyed.
    connect(transfer_, &m::AttachmentTransfer::uploadProgress, envio_,
            [this](qint64 done, qint64 total) { showProgress(envio_, done, total); });
    connect(transfer_, &m::AttachmentTransfer::uploadFinished, this, &AttachmentsDialog::uploadFinished);
    connect(transfer_, &m::AttachmentTransfer::fetchProgress, download_,
            [this](qint64 done, qint64 total) { showProgress(download_, done, total); });
    connect(transfer_, &m::AttachmentTransfer::fetchFinished, this, &AttachmentsDialog::fetched);

    // The local folder is made ready before the list loads and before any preview looks for local
    // copies.
    m::ensureLocalFolder();
    reload();
}

// Pending transfers stop before the dialog is destroyed, and the PDF document is closed.
AttachmentsDialog::~AttachmentsDialog()
{
    transfer_->abortAll();
    pdf_->close();
}

void AttachmentsDialog::openForMember(qv::TDM& dm, qv::Dialogs& dialogs, int idSocio, const QString& nome,
                                      QWidget* parent)
{
    // An id of 0 means no member is selected; collaborators have no such check.
    if (idSocio == 0) {
        dialogs.message(m::kSelectMemberFirst);
        return;
    }
    AttachmentsDialog d(dm, dialogs, {m::AttachmentOwner::Member, idSocio, nome}, parent);
    d.exec();
}

void AttachmentsDialog::openForCollaborator(qv::TDM& dm, qv::Dialogs& dialogs, int idFunc, const QString& nome,
                                            QWidget* parent)
{
    AttachmentsDialog d(dm, dialogs, {m::AttachmentOwner::Collaborator, idFunc, nome}, parent);
    d.exec();
}

QWidget* AttachmentsDialog::buildUpload()
{
    auto* g = new QGroupBox(QStringLiteral("Anexar"), this);
    g->setObjectName(QStringLiteral("grpAnexar"));
    auto* box = new QVBoxLayout(g);
    // A member gets a checkbox and a free description; a collaborator gets a group of two options
    // whose ids 0 and 1 anexar() reads.
    if (owner_.kind == m::AttachmentOwner::Member) {
        termo_ = new QCheckBox(m::kTermoOption, g);
        termo_->setObjectName(QStringLiteral("chkTermo"));
        auto* obs = note(m::kTermoNote, g);
        obs->setObjectName(QStringLiteral("lblObsTermo"));
        obs->setStyleSheet(QStringLiteral("color: #a02020;"));
        descricao_ = new QLineEdit(g);
        descricao_->setObjectName(QStringLiteral("edtDescricao"));
        qv::ui::limitChars(descricao_, 150);
        auto* lbl = new QLabel(m::kDescricaoCaption, g);
        lbl->setObjectName(QStringLiteral("lblDescricao"));
        lbl->setBuddy(descricao_);
        // The description is disabled while the term option is checked.
        connect(termo_, &QCheckBox::toggled, this, [this, lbl](bool on) {
            descricao_->setEnabled(!on);
            lbl->setEnabled(!on);
        });
        box->addWidget(termo_);
        box->addWidget(obs);
        box->addWidget(lbl);
        box->addWidget(descricao_);
    } else {
        kind_ = new QButtonGroup(g);
        auto* termo = new QRadioButton(m::kTermoOption, g);
        termo->setObjectName(QStringLiteral("rbTermo"));
        auto* carteira = new QRadioButton(m::kCarteiraOption, g);
        carteira->setObjectName(QStringLiteral("rbCarteira"));
        kind_->addButton(termo, 0);
        kind_->addButton(carteira, 1);
        box->addWidget(new QLabel(QStringLiteral("Tipo de Anexo:"), g));
        box->addWidget(termo);
        box->addWidget(carteira);
    }
    anexar_ = new QPushButton(QStringLiteral("Anexar Documento"), g);
    anexar_->setObjectName(QStringLiteral("btnAnexar"));
    envio_ = new QProgressBar(g);
    envio_->setObjectName(QStringLiteral("pbEnvio"));
    // The bar stays at 0 to 100 until showProgress sets a maximum in kilobytes.
    envio_->setRange(0, 100);
    envio_->setValue(0);
    auto* row = new QHBoxLayout;
    row->addWidget(anexar_);
    row->addWidget(envio_, 1);
    box->addLayout(row);
    connect(anexar_, &QPushButton::clicked, this, &AttachmentsDialog::anexar);
    return g;
}

QWidget* AttachmentsDialog::buildList()
{
    auto* w = new QWidget(this);
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    grid_ = new QTableWidget(0, 1, w);
    grid_->setObjectName(QStringLiteral("grdAnexos"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Descrição")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(grid_, &QTableWidget::cellClicked, this, [this](int r, int) { rowClicked(r); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { rowDoubleClicked(r); });
    auto* hint = note(m::kOpenNote, w);
    hint->setObjectName(QStringLiteral("lblDoisCliques"));
    excluir_ = new QPushButton(QStringLiteral("Excluir Anexo"), w);
    excluir_->setObjectName(QStringLiteral("btnExcluirAnexo"));
    connect(excluir_, &QPushButton::clicked, this, &AttachmentsDialog::excluir);
    auto* row = new QHBoxLayout;
    row->addWidget(hint, 1);
    row->addWidget(excluir_);
    box->addWidget(grid_, 1);
    box->addLayout(row);
    return w;
}

QWidget* AttachmentsDialog::buildPreview()
{
    auto* g = new QGroupBox(QStringLiteral("Visualizar"), this);
    g->setObjectName(QStringLiteral("grpVisualizar"));
    views_ = new QStackedWidget(g);
    views_->setObjectName(QStringLiteral("stkVisualizar"));
    auto* blank = new QWidget(views_);
    image_ = new AttachmentImage(views_);
    image_->setObjectName(QStringLiteral("imgAnexo"));
    pdf_ = new QPdfDocument(this);
    pdfView_ = new QPdfView(views_);
    pdfView_->setObjectName(QStringLiteral("pdfAnexo"));
    pdfView_->setDocument(pdf_);
    pdfView_->setPageMode(QPdfView::PageMode::MultiPage);
    pdfView_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    auto* none = new QLabel(m::kNoPreview, views_);
    none->setObjectName(QStringLiteral("pnlSemVisualizacao"));
    none->setAlignment(Qt::AlignCenter);
    none->setWordWrap(true);
    none->setFrameShape(QFrame::StyledPanel);
    views_->insertWidget(kBlank, blank);
    views_->insertWidget(kImage, image_);
    views_->insertWidget(kPdf, pdfView_);
    views_->insertWidget(kNoPreviewPage, none);

    download_ = new QProgressBar(g);
    download_->setObjectName(QStringLiteral("pbDownload"));
    download_->setRange(0, 100);
    download_->setValue(0);
    download_->setVisible(false);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), g);
    fechar->setObjectName(QStringLiteral("btnFechar"));
    connect(fechar, &QPushButton::clicked, this, &AttachmentsDialog::closePreview);
    auto* row = new QHBoxLayout;
    row->addWidget(download_, 1);
    row->addStretch();
    row->addWidget(fechar);
    auto* box = new QVBoxLayout(g);
    box->addWidget(views_, 1);
    box->addLayout(row);
    return g;
}

// Returns the result of dm_.run; a DbError is shown as a message and counts as not done.
bool AttachmentsDialog::run(const std::function<void()>& work)
{
    try {
        return dm_.run(work);
    } catch (const qv::db::DbError& e) {
        dialogs_.message(qv::failureMessage(e));
        return false;
    }
}

void AttachmentsDialog::reload()
{
    std::vector<m::Attachment> rows;
    if (!run([&] { rows = m::listAttachments(dm_.db(), dm_.session, owner_); }))
        return;
    rows_ = std::move(rows);
    grid_->setRowCount(int(rows_.size()));
    for (int i = 0; i < int(rows_.size()); ++i)
        grid_->setItem(i, 0, new QTableWidgetItem(rows_[std::size_t(i)].descricao));
    // The cursor on the first row, as a list opens.
    if (!rows_.empty())
        grid_->setCurrentCell(0, 0);
}

void AttachmentsDialog::anexar()
{
    // Only one upload at a time, because sending_ and sendingFile_ hold the upload in flight.
    if (transfer_->uploading()) {
        dialogs_.message(m::kUploadRunning);
        return;
    }
    m::UploadChoice choice;
    if (termo_) {
        choice.termo = termo_->isChecked();
        choice.descricao = descricao_->text();
    } else {
        // With no option checked, checkedId is -1, so both flags are false.
        choice.termo = kind_->checkedId() == 0;
        choice.carteira = kind_->checkedId() == 1;
    }
    std::optional<QString> refused;
    // The choice is checked before the file dialog opens, so no file is picked for a refused
    // choice.
    if (!run([&] { refused = m::checkBeforeChoosing(dm_.db(), dm_.session, owner_, choice); }))
        return;
    if (refused) {
        dialogs_.message(*refused);
        return;
    }
    const QString chosen = chooser_();
    if (chosen.isEmpty())
        return;
    const m::PreparedUpload file = m::prepareUpload(dm_.session, chosen, QDateTime::currentDateTime());
    if (!file.ok) {
        dialogs_.message(file.message);
        return;
    }
    // uploadFinished gets only ok and error, so the choice and the prepared file are kept here for
    // it to record.
    sending_ = choice;
    sendingFile_ = file;
    envio_->setRange(0, 100);
    envio_->setValue(0);
    transfer_->upload(file.localCopy, file.serverName);
}

void AttachmentsDialog::uploadFinished(bool ok, const QString& error)
{
    if (!ok) {
        envio_->setValue(0);
        dialogs_.message(m::kUploadFailed + error);
        return;
    }
    // The bar shows full while the row is being written.
    envio_->setValue(envio_->maximum());
    const qv::WriteToken token;  // one row, however often the link drops
    m::Recorded r;
    const bool reached = run([&] { r = m::recordUpload(dm_.db(), dm_.session, owner_, sending_, sendingFile_, token); });
    // The bar is reset whether or not the row was written.
    envio_->setValue(0);
    if (!reached)
        return;
    if (!r.ok) {
        dialogs_.message(r.message);
        return;
    }
    if (termo_) {
        descricao_->clear();
        termo_->setChecked(false);
    } else {
        // An exclusive group will not let its checked button be cleared, so exclusivity is turned
        // off while both options are unchecked.
        kind_->setExclusive(false);
        for (QAbstractButton* b : kind_->buttons())
            b->setChecked(false);
        kind_->setExclusive(true);
    }
    reload();
}

// A linear search by file name; nullptr when the current list no longer has that file.
const m::Attachment* AttachmentsDialog::rowOf(const QString& name) const
{
    for (const m::Attachment& a : rows_)
        if (a.arquivo == name)
            return &a;
    return nullptr;
}

void AttachmentsDialog::rowClicked(int row)
{
    if (row < 0 || row >= int(rows_.size()))
        return;
    const m::Attachment a = rows_[std::size_t(row)];
    // Clicking the file already active does nothing, so repeated clicks do not restart a fetch.
    if (a.arquivo == ativo_)
        return;
    ativo_ = a.arquivo;
    // The old preview is cleared before the new file is shown or fetched.
    views_->setCurrentIndex(kBlank);
    image_->setImage(QImage());
    pdf_->close();
    const QString local = m::localCopy(a.arquivo);
    if (local.isEmpty()) {
        dialogs_.message(m::kReadFailed);
        return;
    }
    if (QFile::exists(local)) {
        display(a);
        return;
    }
    // A range of 0 to 0 shows a busy bar until showProgress learns the size.
    download_->setRange(0, 0);
    download_->setVisible(true);
    transfer_->fetch(a.arquivo);
}

void AttachmentsDialog::fetched(const QString& name, bool ok)
{
    // The bar is hidden only when no fetch is still running.
    if (!transfer_->fetching())
        download_->setVisible(false);
    if (!ok) {
        if (name == openWhenFetched_)
            openWhenFetched_.clear();
        if (name == ativo_)
            dialogs_.message(m::kReadFailed);
        return;
    }
    // The file is shown only if it is still the active one, since the user may have clicked
    // another row meanwhile.
    if (name == ativo_)
        if (const m::Attachment* a = rowOf(name))
            display(*a);
    if (name == openWhenFetched_) {
        openWhenFetched_.clear();
        openLocal(name);
    }
}

void AttachmentsDialog::display(const m::Attachment& a)
{
    const QString local = m::localCopy(a.arquivo);
    switch (a.tipo) {
    case m::kImage: {
        QImageReader reader(local);
        // The reader applies the orientation stored in the image file.
        reader.setAutoTransform(true);
        const QImage img = reader.read();
        if (img.isNull()) {
            dialogs_.message(m::kReadFailed);
            return;
        }
        image_->setImage(img);
        views_->setCurrentIndex(kImage);
        break;
    }
    case m::kPdf:
        if (pdf_->load(local) != QPdfDocument::Error::None) {
            dialogs_.message(m::kReadFailed);
            return;
        }
        views_->setCurrentIndex(kPdf);
        break;
    default:
        views_->setCurrentIndex(kNoPreviewPage);
        break;
    }
}

// Clearing ativo_ lets a later click on the same row load it again.
void AttachmentsDialog::closePreview()
{
    views_->setCurrentIndex(kBlank);
    image_->setImage(QImage());
    pdf_->close();
    ativo_.clear();
}

void AttachmentsDialog::rowDoubleClicked(int row)
{
    if (row < 0 || row >= int(rows_.size()))
        return;
    const QString name = rows_[std::size_t(row)].arquivo;
    const QString local = m::localCopy(name);
    if (local.isEmpty())
        return;  // the click before it has said so
    if (QFile::exists(local)) {
        openLocal(name);
        return;
    }
    // Still on its way: opened once it has arrived.
    openWhenFetched_ = name;
    // If this file is already being fetched, the dialog just waits; otherwise ativo_ is cleared so
    // rowClicked does not skip the row and starts the fetch.
    if (transfer_->fetchingName() != name) {
        ativo_.clear();
        rowClicked(row);
    }
}

void AttachmentsDialog::openLocal(const QString& name)
{
    const QString local = m::localCopy(name);
    if (!local.isEmpty() && QFile::exists(local))
        dialogs_.openUrl(QUrl::fromLocalFile(local).toString());
}

void AttachmentsDialog::excluir()
{
    const int row = grid_->currentRow();
    if (rows_.empty() || row < 0 || row >= int(rows_.size()))
        return;
    const m::Attachment a = rows_[std::size_t(row)];
    // A fetch of the file being deleted is cancelled first.
    if (transfer_->fetchingName() == a.arquivo)
        transfer_->cancelFetch();
    const qv::WriteToken token;
    qv::ActionDialogs asked(dialogs_);
    m::Removal r;
    if (!run([&] { r = m::deleteAttachment(dm_.db(), dm_.session, asked, owner_, a.id, token); }))
        return;
    if (!r.message.isEmpty())
        dialogs_.message(r.message);
    if (!r.removed)
        return;
    // The preview is closed if it was showing the deleted file.
    if (a.arquivo == ativo_)
        closePreview();
    reload();
}

// Every way of closing the dialog, accept or reject, passes through done.
void AttachmentsDialog::done(int result)
{
    // Leaving stops both transfers: an upload cut short writes no row.
    transfer_->abortAll();
    QDialog::done(result);
}
