#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/types.h"
#include "secteurs/ecole/presence_config.h"
#include "secteurs/ecole/solde_cumule.h"

class EcoleDataService;
class InscriptionEcoleService;

// One pupil's path over the school years: per year the enrolment's class and decision, the fee lines
// (the year's frozen scale beside what was paid) and the attendance figures; the grand total of the
// fees over all years. Widget-free: the path sheet shows what it computes.
namespace parcoursEleve {
struct _LigneFrais {
  QString code, libelle;
  std::optional<double> aPayer;  // none: paid but not in the year's scale
  double paye = 0;
  QString devise;
  int annees = 1;
};

struct _AnneeParcours {
  QString annee, classe, section, option;
  QString statut = QStringLiteral("inscrit");
  QString typeInscription;
  int joursPresence = 0;
  QList<_LigneFrais> frais;
  bool baremeEnregistre = false;
};

struct _StatsPresence {
  int joursOuvres = 0, presences = 0, absences = 0, retardMoyen = 0;
  QString appreciation = QStringLiteral("—");
};

struct StatutAffiche {
  QString texte;
  QColor couleur;
};

std::optional<int> _minutes(const QString& texte);
QString _fmtDuree(int minutes);
QString appreciation(int joursOuvres, int presences, int retardMoyen);
QList<_LigneFrais> _totalGeneral(const QList<_AnneeParcours>& annees);
StatutAffiche _statutAffiche(const _AnneeParcours& annee, const QString& anneeCourante);
QString _nomRef(const QHash<QString, QString>& noms, const QString& code);
// The totals per currency of a fee table, in the order the currencies first occur: due (lines without
// an amount to pay count 0), paid.
struct TotalDevise {
  QString devise;
  double aPayer = 0, paye = 0;
  fraisEleve::SoldeCumule cumul;  // of the lines with a due only
};
QList<TotalDevise> totauxParDevise(const QList<_LigneFrais>& lignes);

// The pupil's path: loaded once, then its statistics.
class Parcours {
 public:
  explicit Parcours(Row apprenant);
  ~Parcours();

  // Throws with the failure's text; the calendar and the present-day count fail silently.
  QCoro::Task<> _charger();
  // Two local queries per year; a year that fails gets the empty figures.
  QCoro::Task<QHash<QString, _StatsPresence>> _calculerStats();

  const Row& apprenant() const { return _apprenant; }
  const QString& matricule() const { return _matricule; }
  const QString& nomComplet() const { return _nomComplet; }
  const QString& anneeCourante() const { return _anneeCourante; }
  const QList<_AnneeParcours>& annees() const { return _annees; }
  const QHash<QString, QString>& classes() const { return _classes; }
  const QHash<QString, QString>& sections() const { return _sections; }
  const QHash<QString, QString>& options() const { return _options; }
  bool enLigne() const { return _enLigne; }

 private:
  QCoro::Task<_AnneeParcours> annee(QString annee, Rows inscriptions, Rows catalogue,
                                    QHash<QString, QList<Row>> payes, QHash<QString, int> jours);

  Row _apprenant;
  QString _matricule, _nomComplet, _anneeCourante;
  bool _enLigne = false;
  std::unique_ptr<EcoleDataService> _ecole;
  std::unique_ptr<InscriptionEcoleService> _inscriptions;
  QHash<QString, QString> _classes, _sections, _options;
  PresenceConfig _calendrier;
  QList<_AnneeParcours> _annees;
};
}  // namespace parcoursEleve
