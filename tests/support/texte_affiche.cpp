/*
 * Checks text for stored codes and machine-written numbers that reach the reader unformatted. The
 * two checks work on a plain string, whatever its source; textesVisibles makes such a string from
 * a screen, and its line breaks are among the separators codesBruts splits on, so each label or
 * cell is judged apart.
 */
#include "support/texte_affiche.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include "core/libelles_codes.h"

namespace texteAffiche {

QStringList codesBruts(const QString& texte) {
  // What stands alone: a line, a cell, a value after its label or between two " · ".
  static const QRegularExpression separateurs(QStringLiteral("[\\n\\t|·:()]"));
  QStringList morceaux;
  for (const QString& m : texte.split(separateurs)) morceaux << m.trimmed();
  QStringList trouves;
  for (const libellesCodes::CodeAffiche& c : libellesCodes::tableCodes()) {
    // A code identical to its label cannot be told from correct text.
    if (c.libelle == c.code) continue;
    // For a motCourant code, "Statut : partiel" gives the piece "partiel" and is found, while
    // "paiement partiel" stays one piece and is not.
    const bool brut = c.motCourant ? morceaux.contains(c.code)
                                   : texte.contains(QRegularExpression(QStringLiteral("(?<![\\w-])") +
                                                                       QRegularExpression::escape(c.code) +
                                                                       QStringLiteral("(?![\\w-])")));
    if (brut) trouves << c.code;
  }
  return trouves;
}

QStringList nombresBruts(const QString& texte) {
  // Not inside a longer dotted run (an address, a version, a dotted date).
  static const QRegularExpression machine(QStringLiteral("(?<![\\w.,])\\d+\\.\\d*0(?![\\w.])"));
  QStringList trouves;
  for (auto it = machine.globalMatch(texte); it.hasNext();) trouves << it.next().captured();
  return trouves;
}

QString textesVisibles(const QWidget* racine) {
  QStringList t;
  const auto ajouter = [&t](const QWidget* w) {
    // False as well under a hidden parent, so a screen that was not shown gives no text.
    if (!w->isVisible()) return;
    if (const auto* l = qobject_cast<const QLabel*>(w))
      t << l->text();
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
      t << b->text();
    else if (const auto* e = qobject_cast<const QLineEdit*>(w))
      t << e->text();
    else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
      // The choices of a closed list count too, not just the current one.
      for (int i = 0; i < c->count(); ++i) t << c->itemText(i);
    } else if (const auto* v = qobject_cast<const QAbstractItemView*>(w); v && v->model()) {
      const QAbstractItemModel* m = v->model();
      for (int r = 0; r < m->rowCount(); ++r)
        for (int k = 0; k < m->columnCount(); ++k) t << m->index(r, k).data().toString();
    }
  };
  // findChildren leaves out the root itself, which may be the label or table to read.
  ajouter(racine);
  for (const QWidget* w : racine->findChildren<QWidget*>()) ajouter(w);
  return t.join(QLatin1Char('\n'));
}

}  // namespace texteAffiche
