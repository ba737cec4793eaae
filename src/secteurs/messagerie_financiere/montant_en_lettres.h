#pragma once

#include <QString>
#include <QtGlobal>

// An amount written out in French words, as a financial letter states it beside the figures:
// "deux millions cinq cent mille francs congolais et cinquante centimes". Takes whole cents
// (montants::centimes) so that the words and the figures never disagree on a rounding.
namespace montantEnLettres {
// A whole number in words: "soixante et onze", "quatre-vingts", "deux cents", "mille".
QString nombre(qint64 n);
// The currency's name, singular or plural: "franc congolais", "dollars américains". An unknown
// code stands as it is.
QString nomDevise(const QString& devise, bool pluriel);
QString ecrire(qint64 centimes, const QString& devise);
}  // namespace montantEnLettres
