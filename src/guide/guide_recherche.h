#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "guide/guide_contenu.h"

// The guide's own search over the lessons, on the device: no index and no cache, so a lesson is
// found the moment the content changes.

struct ResultatGuide {
  int chapitre = -1;  // the chapter whose title answers best, -1 when none does
  QString id;
  double score = 0;
};

// Lower case, accents folded, everything but a-z and 0-9 turned into single spaces, trimmed.
QString normaliserGuide(const QString& texte);
// The normalised words of a question without the words that never count, in order.
QStringList motsDeLaQuestion(const QString& question);
// Edit distance cut short: 0, 1, or 2 for anything larger.
int _distance(const QString& a, const QString& b);
// 1 for the word or a prefix of a listed word, 0.7 for a near word, 0 otherwise.
double _correspond(const QString& mot, const QStringList& mots);
ResultatGuide scoreLecon(const QString& question, const LeconCherchee& lecon);
// The lessons scoring 1.5 or more, best first; equal scores keep the given order.
QList<ResultatGuide> chercherDansLeGuide(const QString& question, const QList<LeconCherchee>& lecons);
