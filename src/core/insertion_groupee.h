#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/executor.h"

// Rows of one table written a group at a time by one multi-row INSERT: a bulk import of journal
// rows otherwise pays a statement per row (its trigger program, its cursors on every index, its
// statement journal). Rows wait until the group is full or `vider()`: a caller that reads or
// updates the table meanwhile calls `vider()` first, and calls it at the end so that an error is
// thrown to it (the destructor writes what is left only when no error unwinds, and logs a
// failure). No row id is given back.
class InsertionGroupee {
 public:
  InsertionGroupee(Executor& e, const QString& table, const QStringList& colonnes, Conflit conflit,
                   int lignesParGroupe = 100);
  ~InsertionGroupee();
  InsertionGroupee(const InsertionGroupee&) = delete;
  InsertionGroupee& operator=(const InsertionGroupee&) = delete;

  // Throws ErreurMeruva on a wrong number of values, or (here or at a later call) an SQLite error.
  void ajouter(const QVariantList& valeurs);
  void vider();

 private:
  QString texte(int lignes) const;

  Executor& _e;
  QString _debut;    // "INSERT ... VALUES "
  QString _marques;  // one row's "(?, ?, ...)"
  int _colonnes;
  int _parGroupe;
  int _enAttente = 0;
  QString _texteComplet;
  QVariantList _valeurs;
};
