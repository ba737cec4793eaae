#pragma once

#include <qcoro/qcorotask.h>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "core/types.h"

class Executor;
#include "secteurs/ecole/ecole_data_service.h"

namespace inscriptionEcoleService {
class Lectures;
}

// A pupil's enrolment per school year (`inscriptions_ecole`: one live row per pupil and year, never
// revived once deleted) with its frozen fee scale (`frais_detail`): the fees as they stood for that
// year, so that later tariff changes never alter what a pupil owes. Both storage modes; one per
// screen, refreshed when it opens.
class InscriptionEcoleService {
 public:
  static const QString kFraisScolaire;  // "FRSC"

  void refresh();
  bool online();
  EcoleDataService& ecole() { return _ecole; }

  struct Filtre {
    QString annee, classe, section, optiona, matricule, statut;  // empty: any
  };
  QCoro::Task<Rows> getInscriptions(Filtre filtre = {});
  QCoro::Task<std::optional<Row>> getInscription(QString annee, QString matricule);
  QCoro::Task<Rows> getParcours(QString matricule);

  // What a write gives; texts left empty and absent values are not written on an existing row.
  struct Champs {
    QString classe, section, optiona, nomComplet, sexe;
    std::optional<QString> statut, typeInscription, fraisDetail, devise;
    std::optional<double> fraisTotal, montantPaye;
  };
  // The row's iu; empty (and nothing written) without a year or a pupil number.
  QCoro::Task<QString> upsertInscription(QString annee, QString matricule, QString source,
                                         Champs champs = {});
  QCoro::Task<> assurerInscriptionCourante(Row apprenant);
  // Throws when the enrolment cannot be written.
  QCoro::Task<> majMontantPaye(QString annee, QString matricule, double totalPaye);
  // The enrolment's paid total of the year recomputed from the pupil's sale rows (both modes). It
  // counts in one currency, the enrolment's own (else the firm's, else `devisePaiement`: the payment's
  // that changed it), as its fee total does: a payment in another currency is never added to it.
  // Throws when it cannot be read or written.
  QCoro::Task<> recalculerPaye(QString annee, QString matricule, QString devisePaiement = {});
  // The same on the local database inside the caller's transaction, so that a payment row and the
  // total it changes are written together.
  void recalculerPayeLocal(Executor& db, const QString& annee, const QString& matricule,
                           const QString& devisePaiement = {});
  // What `paiements` (sale rows) paid on that year in `devise`; a row without a currency counts in
  // the firm's.
  static double payeDansDevise(const Rows& paiements, const QString& annee, const QString& devise,
                               const QString& deviseFirme);
  QCoro::Task<> deleteInscription(QString annee, QString matricule);
  // Told before each pupil is written: its rank from 1 among the pupils that have a number.
  using Progression = std::function<void(int rang, int total)>;
  // Locally one transaction for the whole class; online one call the server does whole, with
  // `autresEtapes` (the pupils' files) after the enrolments, once for the same content: a retry after a
  // lost answer does not do it again, and applying it again later is safe. Gives the pupils processed.
  QCoro::Task<int> passageClasse(QString anneeArrivee, QString anneeDepart, QString classeArrivee,
                                 Rows eleves, Rows lignesFrais, QString optionArrivee, QString sectionArrivee,
                                 QString decision, Progression progression = {},
                                 QList<ChampsFormulaire> autresEtapes = {});
  QCoro::Task<int> annulerPassage(QString anneeArrivee, QString anneeDepart, Rows eleves,
                                  Progression progression = {}, QList<ChampsFormulaire> autresEtapes = {});
  // The same on the local database inside the caller's transaction (the wizard adds the pupils'
  // files to it).
  int passageClasseLocal(Executor& db, const QString& anneeArrivee, const QString& anneeDepart,
                         const QString& classeArrivee, const Rows& eleves, const Rows& lignesFrais,
                         const QString& optionArrivee, const QString& sectionArrivee, const QString& decision,
                         const Progression& progression = {});
  int annulerPassageLocal(Executor& db, const QString& anneeArrivee, const QString& anneeDepart,
                          const Rows& eleves, const Progression& progression = {});

  // Scales. Empty, "no" or invalid JSON gives no lines.
  static Rows decoderBareme(const QString& texte);
  // JSON in the line's key order: code, libelle, montant, devise, then the discount keys.
  static QString encoderBareme(const Rows& lignes);
  // The net amount of the first line with this fee code, or nothing.
  static std::optional<double> netDansBareme(const Rows& bareme, const QString& code);
  // Its currency, trimmed and upper-cased, or empty.
  static QString deviseDansBareme(const Rows& bareme, const QString& code);
  static Rows fusionnerBareme(const Rows& stockees, const Rows& ajoutees, bool ecraser);
  QCoro::Task<QSet<QString>> aliasClasse(QString classe);
  static bool fraisConcerne(const Row& frais, const QSet<QString>& alias, const QString& classe, bool nouveau,
                            bool strict = false);
  static Rows filtrerBaremeAffichage(const Rows& bareme, const QSet<QString>& alias, const QString& classe,
                                     const Rows& catalogue, bool nouveau, const QMap<QString, double>& payes,
                                     bool strict = false);
  QCoro::Task<Rows> baremeAnnee(QString annee, std::optional<Rows> catalogue, QString matricule,
                                double fraisPropre);
  // The year's enrolments with their scales completed as the fee desk completes a pupil's (the
  // catalogue fees that concern the pupil, its own fee), in memory only: a list of what is owed does
  // not wait for each pupil's sheet to have been opened. Past years as they were frozen.
  QCoro::Task<Rows> baremesComplets(QString annee, Rows inscriptions, Rows catalogue);
  static QString libelleRemise(const Row& ligne);
  // Rounded to the cent on the exact binary value, exact ties up.
  static double netApresRemise(const QString& type, double plein, double valeur);
  // A kind sets the discount, none clears it. Nothing when the pupil has no enrolment that year or
  // the scale has no such fee.
  QCoro::Task<std::optional<Rows>> appliquerRemiseLigne(QString annee, Rows lignesAffichees, QString code,
                                                        QString matricule, QString motif, double valeur,
                                                        std::optional<QString> type);
  QCoro::Task<int> appliquerBareme(QString annee, QString classe, bool ecraser, Rows lignes);
  QCoro::Task<> backfillTotFraisNet();

 private:
  friend class inscriptionEcoleService::Lectures;
  void charger();
  QString nouvelIu() const;
  QCoro::Task<> envoyerPassage(QStringList empreinte, QList<ChampsFormulaire> etapes,
                               QList<ChampsFormulaire> autresEtapes);
  std::optional<Row> inscriptionLocale(Executor& db, const QString& annee, const QString& matricule);
  Row ligneEcrite(const std::optional<Row>& existant, const QString& annee, const QString& matricule,
                  const QString& source, const Champs& c) const;
  QString ecrireLocal(Executor& db, const QString& annee, const QString& matricule, const QString& source,
                      const Champs& c);
  // The pupil's enrolment for `annee` withdrawn: kept, marked deleted and to send.
  void retirerLocal(Executor& db, const QString& annee, const QString& matricule) const;
  QString deviseDuPaye(const std::optional<Row>& inscription, const QString& devisePaiement) const;
  static Rows candidatsBareme(const std::optional<Row>& ins, const Rows& catalogue,
                              const QSet<QString>& alias, double fraisPropre);

  EcoleDataService _ecole;
  QString _idm;
  QString _idSuc;
  QString _mode = QStringLiteral("non");
  QString _annee;
  QString _user;
  bool _charge = false;
};
