#pragma once
// The measured figures and their references, registered with Google
// Benchmark under "figure/variant" names.

#include <QString>
#include <QVector>
#include <utility>

namespace qv::bench {

// `rounds` repetitions of the whole set, each figure beside its reference.
void registerFigures(int rounds);

// Mean time of each step of the login figure over its iterations, in
// order, in milliseconds; and of the background refresh it starts.
QVector<std::pair<QString, double>> loginSteps();

}  // namespace qv::bench
