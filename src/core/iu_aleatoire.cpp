/*
 * Draws each character independently from 62, so repeats can occur; a longueur of 0 gives an empty
 * text.
 */
#include "core/iu_aleatoire.h"

#include <QRandomGenerator>

QString iuAleatoire(int longueur) {
  static const QString alphabet =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
  QString iu;
  iu.reserve(longueur);
  for (int i = 0; i < longueur; ++i)
    iu += alphabet.at(QRandomGenerator::global()->bounded(int(alphabet.size())));
  return iu;
}
