#pragma once
// Page reports about members that print lists of rows under the union
// header: the removed-members list (rpListaExlui) and the services
// rendered to one member (rpServicos). The layouts and the data that
// fills them; report::renderPdf draws them.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "members/removal.h"
#include "members/services.h"
#include "printing/report.h"
#include "printing/unionheader.h"

namespace qv::printing {

// A4, margins 0.6 cm: title, one framed block per member, the total.
const report::Template& rpListaExlui();
// `hoje`: the date printed beside "Data: ".
report::Data removedListData(const UnionHeader& h, const QList<members::RemovedMember>& rows, const QDate& hoje);

// A4, margins 0.6 cm: title with the member, one framed block per service.
const report::Template& rpServicos();
report::Data servicesData(const UnionHeader& h, const QString& nome, const QString& matricula,
                          const QList<members::Service>& services);

// A service's moment as the report prints it, in Portuguese whatever the
// machine's language: "04 de março de 2024, às 09:05h". Empty without a date.
QString serviceMoment(const QDateTime& data);

}  // namespace qv::printing
