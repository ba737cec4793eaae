/*
 * Declares a Qt widget whose loading, range picking, deletion, pointing, report and exchange steps
 * are QCoro coroutines, while setPeriode, afficher and majPeriode are ordinary calls. They all
 * work on one shared set of members: the context, the workers, the period and the loading flag,
 * which outsiders read through const accessors. A coroutine can suspend midway, so other methods
 * may change those members before it resumes.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QVariant>
#include <QWidget>

#include "core/types.h"
#include "secteurs/personnel/registre_presence.h"
#include "ui/declarations_widgets.h"

class ModeleLignes;

// The attendance register of a period, for one branch or all: rows, deletion by an administrator,
// pointing by hand, the report and the manual exchange.
class PresencesTravailleurScreen : public QWidget {
  Q_OBJECT
 public:
  // `idSuc`, `nomSuccursale`: invalid when the opener gave none.
  explicit PresencesTravailleurScreen(const QVariant& idSuc = {}, const QVariant& nomSuccursale = {},
                                      QWidget* parent = nullptr);

  const registrePresence::Contexte& contexte() const { return _ctx; }
  const Rows& lignes() const;
  const Rows& travailleurs() const { return _travailleurs; }
  bool chargement() const { return _chargement; }
  QDate debut() const { return _debut; }
  QDate fin() const { return _fin; }
  QMenu* menu() const { return _menu; }
  QString dernierPdf() const { return _dernierPdf; }

  QCoro::Task<> _init();
  QCoro::Task<> _loadTravailleurs();
  QCoro::Task<> _loadPresences();
  QCoro::Task<> _pickRange();
  void setPeriode(QDate debut, QDate fin);
  // Taken by value, like the other task parameters: the coroutine frame keeps its own copy,
  // whereas a reference could dangle after the first suspension.
  QCoro::Task<> _deletePresence(Row ligne);
  QCoro::Task<> _manualPointer();
  QCoro::Task<> _doPointer(Row travailleur, QString type, QDate date, QString heure);
  QCoro::Task<> _rapportPdf();
  QCoro::Task<> _sync(QString mode);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void afficher();
  void majPeriode();

  registrePresence::Contexte _ctx;
  Rows _travailleurs;
  // Starts true, so chargement() doesn't report a finished load on a new object.
  bool _chargement = true;
  QDate _debut, _fin;
  int _genLignes = 0, _genTravailleurs = 0;
  QString _dernierPdf;
  ModeleLignes* _modele = nullptr;
  QStackedWidget* _pile = nullptr;
  QTableView* _table = nullptr;
  QListView* _cartes = nullptr;
  QPushButton* _periode = nullptr;
  QLabel* _textePeriode = nullptr;
  QPushButton* _pointer = nullptr;
  QMenu* _menu = nullptr;
};
