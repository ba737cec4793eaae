#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include "core/types.h"

class Executor;
class ModeleLignes;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QVBoxLayout;

// The paid sale lines of the branch per waiter over a period: pure computations, the local
// selections and the PDF. No widgets.
namespace rapportVentesServeur {
inline const QString kTous = QStringLiteral("Tous les serveurs");

struct NbTotal {
  double nb = 0;
  double total = 0;
};
// Waiter, then currency; both in ascending order of character codes.
using Synthese = QMap<QString, QMap<QString, NbTotal>>;

// What one generation produced, and what it was asked for.
struct Resultat {
  QString serveur;  // kTous or the waiter's name
  QDate debut, fin;
  Synthese synthese;
  Rows lignes;
  QMap<QString, double> totaux;
};

// The period's bounds as sent and compared: the first day, and the day after the last.
QPair<QString, QString> bornes(const QDate& debut, const QDate& fin);
// The statements, their values bound: firm, branch, (waiter,) the two bounds.
QString requeteSynthese();
QString requeteDetail();
// Per waiter and currency: serveur, devise, nb, total. The amount of a line is its quantity (the
// unit of sale's when set and not 0) × pv − remise.
Rows selectionSynthese(Executor& db, const QString& idm, const QString& idSuc, const QDate& debut,
                       const QDate& fin);
// One waiter's lines, newest first: produit, qte, pv, remise, total_pv, devise, date_operation.
Rows selectionDetail(Executor& db, const QString& idm, const QString& idSuc, const QString& serveur,
                     const QDate& debut, const QDate& fin);

// A row's currency: its devise, or the default one when it is missing or blank.
QString devise(const Row& r, const QString& defaut);
// Rows merged under their trimmed waiter and currency, and the totals per currency.
Synthese fusionner(const Rows& rows, const QString& deviseDefaut, QMap<QString, double>& totaux);
QMap<QString, double> totauxDetail(const Rows& rows, const QString& deviseDefaut);
// Names offered: trimmed, without empty ones and "no", each once, in ascending character codes.
QStringList noms(const Rows& rows);

struct EntetePdf {
  QString entreprise, nomSuccursale, adresse, telephone, agent, deviseDefaut;
  QDateTime maintenant;
};
QByteArray pdf(const EntetePdf& e, const Resultat& r, int* pages = nullptr);
}  // namespace rapportVentesServeur

// The sheet "Rapport des ventes par serveur" over the desk or the tables board.
class RapportVentesServeur : public QDialog {
  Q_OBJECT
 public:
  // Opens the sheet over the screen and completes when it closes.
  static QCoro::Task<> show(QWidget* ecran);

  explicit RapportVentesServeur(QWidget* ecran);
  ~RapportVentesServeur() override;

  QDate _startDate, _endDate;
  QString choix() const;
  QStringList nomsServeurs() const { return _noms; }
  const rapportVentesServeur::Resultat& resultat() const { return _resultat; }
  bool loading() const { return _loading; }
  bool generated() const { return _generated; }

  QCoro::Task<> _init();
  void _pickDate(bool debut, const QDate& jour);
  QCoro::Task<> _generate();
  QCoro::Task<> _exportPdf();

 Q_SIGNALS:
  void nomsCharges();

 private:
  QCoro::Task<> _loadServeurs();
  QCoro::Task<Rows> _runQuery(QString serveur, QDate debut, QDate fin);
  void afficher();
  void _buildSyntheseCards();
  void _buildFooter();
  void message(const QString& texte);

  QString _idm, _idSuc, _devise = QStringLiteral("FC");
  bool _enLigne = false;
  QStringList _noms;
  rapportVentesServeur::Resultat _resultat;
  bool _loading = false, _generated = false;
  QPointer<QWidget> _ecran;
  QPushButton *_du, *_au, *_generer, *_exporter;
  QComboBox* _serveur;
  QLabel* _compte;
  QWidget* _anneau;
  QWidget* _separateur;
  QWidget* _cartesSynthese;
  QVBoxLayout* _syntheseBox;
  ModeleLignes* _modele;
  QListView* _vue;
  QWidget* _pied;
  QVBoxLayout* _totaux;
};
