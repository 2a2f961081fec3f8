#pragma once
// Word lists the demo generator draws people, places and firms from.
// Upper case, accents included, as the member screens store names.

#include <QStringList>

namespace qv::demo::words {

const QStringList& maleNames();
const QStringList& femaleNames();
const QStringList& surnames();
// Pieces of invented municipality names: "<first> <second>".
const QStringList& townFirst();
const QStringList& townSecond();
const QStringList& localities();
const QStringList& streets();
const QStringList& spouseJobs();
const QStringList& firmKinds();
const QStringList& firmNames();
const QStringList& banks();
const QStringList& deleteReasons();

}  // namespace qv::demo::words
