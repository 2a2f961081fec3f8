#pragma once
// The video lessons ("Vídeo tutoriais"): a fixed list, each lesson either a
// file under "/Videos/" of the federation's web site or one still being
// recorded.

#include <QString>
#include <QVector>

namespace qv::admin {

struct Lesson {
    QString group;    // heading; empty for a lesson under the previous one
    QString caption;  // "Parte 01  - Como instalar, acessar e atualizar o sistema"
    QString file;     // file name under /Videos/, or kLessonUpdating
};

inline const QString kLessonUpdating = QStringLiteral("Em Atualização...");
inline const QString kLessonLink = QStringLiteral("Link do Vídeo");
inline const QString kLessonUpdatingMessage = QStringLiteral("O Vídeo desse tutorial esta em atualização!");

// The nineteen lessons in the order shown.
const QVector<Lesson>& lessons();

// The address of a lesson's video on `site` (the installation's web site,
// e.g. "https://www.example.org"), the file name percent-encoded so blanks
// and accents travel intact; empty for a lesson without video or when no
// site is configured.
QString lessonUrl(const QString& site, const Lesson& lesson);

}  // namespace qv::admin
