#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QStringList>

#include "core/types.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "ui/attente_page.h"

class Anneau;
class QComboBox;
class QLabel;
class BoutonOccupe;
class QPushButton;
class QTableWidget;

// One pupil's fees of a school year chosen in the sheet: due (net of any discount), paid that year and
// the balance per fee, totals per currency, and the same as an A4 PDF.
//
// Page argument: apprenant (the register's pupil row).
class DetailFraisSheet : public PageReponse {
  Q_OBJECT
 public:
  explicit DetailFraisSheet(const QVariantMap& args, QWidget* parent = nullptr);

  bool pret() const { return _pret; }
  bool chargement() const { return _chargement; }
  QString anneeChoisie() const { return _annee; }
  const Rows& lignes() const { return _lignes; }
  QStringList annees() const { return _annees; }
  void choisirAnnee(const QString& annee);
  QCoro::Task<> generer();
  // The enrolment line: class, section and option names, or none without an enrolment that year.
  std::optional<QStringList> nomsInscription() const;

 Q_SIGNALS:
  void etatChange();

 private:
  QCoro::Task<> ouvrir();
  QCoro::Task<> chargerAnnee(QString annee);
  void afficher();

  Row _apprenant;
  EcoleDataService _ecole;
  InscriptionEcoleService _inscriptions;
  QStringList _annees;
  QHash<QString, Row> _inscriptionsParAnnee;
  QHash<QString, QString> _classes, _sections, _options;
  QString _annee;
  Rows _lignes;
  int _generation = 0;
  bool _pret = false;
  bool _chargement = false;

  QComboBox* _choixAnnee;
  QLabel* _ligneInscription;
  Anneau* _anneau;
  QLabel* _vide;
  QTableWidget* _table;
  BoutonOccupe* _generer;
};
