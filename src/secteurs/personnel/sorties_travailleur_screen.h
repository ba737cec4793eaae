#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QStringList>
#include <QWidget>

#include "core/types.h"
#include "secteurs/personnel/sorties_travailleur.h"
#include "ui/declarations_widgets.h"

class ModeleLignes;

// Workers' exits during the day: the period's list, a new exit, a return, a deletion by an
// administrator and the report.
class SortiesTravailleurScreen : public QWidget {
  Q_OBJECT
 public:
  SortiesTravailleurScreen(const QString& idSuc, const QString& nomSuccursale, QWidget* parent = nullptr);

  const sortiesTravailleur::Contexte& contexte() const { return _ctx; }
  const Rows& sorties() const;
  const Rows& travailleurs() const { return _travailleurs; }
  const QStringList& motifs() const { return _motifs; }
  bool chargement() const { return _chargement; }
  bool pret() const { return _pret; }  // the opening loads have ended
  QDate debut() const { return _start; }
  QDate fin() const { return _end; }
  QString dernierPdf() const { return _dernierPdf; }

  QCoro::Task<> _init();
  QCoro::Task<> _loadTravailleurs();
  QCoro::Task<> _loadMotifs();
  QCoro::Task<> _load();
  QCoro::Task<> _openForm();
  QCoro::Task<> _cloturerForm(Row sortie);
  QCoro::Task<> _cloturer(Row sortie, QString heure);
  QCoro::Task<> _deleteSortie(Row sortie);
  // A new start after the end pulls the end along, and the reverse.
  QCoro::Task<> _pick(bool debut);
  void setBorne(bool debut, QDate jour);
  QCoro::Task<> _openReport();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void afficher();
  void majPeriode();
  QDialog* feuilleSortie();

  sortiesTravailleur::Contexte _ctx;
  QDate _start, _end;
  Rows _travailleurs;
  QStringList _motifs;
  bool _chargement = false;
  bool _pret = false;
  int _genSorties = 0;
  QString _dernierPdf;
  ModeleLignes* _modele = nullptr;
  QStackedWidget* _pile = nullptr;
  QTableView* _table = nullptr;
  QListView* _cartes = nullptr;
  QProgressBar* _barre = nullptr;
  QPushButton* _du = nullptr;
  QPushButton* _au = nullptr;
  QPushButton* _nouvelle = nullptr;
};
