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
class ChampSuggestions;
class QLabel;
class QListView;
class ModeleLignes;
class QPushButton;
class QVBoxLayout;

// One customer's paid sale lines of the branch over a period, totalled per currency, as a sheet
// over the caller and an A4 PDF.
namespace rapportVentesClient {
// Newest first; the quantity in the unit of sale when one is set; total = qte × pv − remise.
Rows lignes(Executor& db, const QString& idm, const QString& idSuc, const QString& client, const QDate& debut,
            const QDate& fin);
// Numbers sent as text become numbers, missing ones 0; a text that is no number throws ErreurMeruva.
Rows normaliser(const Rows& rows);
// Per currency code in ascending order; a line without currency counts in `deviseAppareil`.
QMap<QString, double> totaux(const Rows& rows, const QString& deviseAppareil);

struct EntetePdf {
  QString entreprise, nomSuccursale, adresse, telephone, agent, client, deviseAppareil;
  QDate debut, fin;
  QDateTime maintenant;
};
QByteArray pdf(const EntetePdf& e, const Rows& rows, const QMap<QString, double>& totaux);
}  // namespace rapportVentesClient

class RapportVentesClient : public QDialog {
  Q_OBJECT
 public:
  // Opens the sheet over the screen and completes when it closes.
  static QCoro::Task<> show(QWidget* ecran);

  explicit RapportVentesClient(QWidget* ecran);
  ~RapportVentesClient() override;

  QDate _startDate, _endDate;
  QStringList nomsClients() const { return _noms; }
  const Rows& records() const { return _records; }
  const QMap<QString, double>& totals() const { return _totaux; }
  bool generating() const { return _generating; }
  bool generated() const { return _generated; }
  ChampSuggestions* champClient() const { return _champ; }
  QListView* vue() const { return _vue; }

  void _pickDate(bool debut, const QDate& jour);
  QCoro::Task<> _generate();
  QCoro::Task<> _exportPdf();
  QCoro::Task<> _init();

 private:
  QCoro::Task<> _loadClients();
  QCoro::Task<Rows> _runQuery(QString client, QDate debut, QDate fin);
  void afficher();
  void message(const QString& texte);

  QString _idm, _idSuc, _role, _devise = QStringLiteral("FC");
  bool _enLigne = false;
  QStringList _noms;
  Rows _records;
  QMap<QString, double> _totaux;
  bool _generating = false, _generated = false;
  QPointer<QWidget> _ecran;
  ChampSuggestions* _champ;
  QPushButton *_du, *_au, *_generer, *_exporter;
  QLabel* _compte;
  QWidget* _anneau;
  ModeleLignes* _modele;
  QListView* _vue;
  QVBoxLayout* _pied;
};
