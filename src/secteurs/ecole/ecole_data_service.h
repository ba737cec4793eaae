#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

#include "core/serveur_client.h"
#include "core/types.h"

class QVariant;

// The school tables as every school screen reads them, in the device's two storage modes: the local
// database, or the school endpoint of the firm's account server when `internet_only` is "oui". Cheap:
// each screen and service makes its own over the process-wide database, server client and preferences,
// and calls refresh() when it opens so that a change of mode or branch is seen. It keeps no rows.
// Failures reach the caller as ErreurMeruva carrying the text a screen shows.
class EcoleDataService {
 public:
  static const QString kEndpoint;         // /meruva/mob/api_ecole_mobile.php
  static const QString kEndpointCartes;   // /meruva/mob/api_card_templates.php
  static const QString kDossierPhotos;    // images_apprenants
  static constexpr int kDelaiMs = 25000;  // online operations
  static constexpr int kDelaiPhotoMs = 40000;
  static constexpr int kDelaiCartesMs = 60000;

  void refresh();
  bool online();
  QString idm();
  QString idSuc();

  // Reference lists: live rows of the firm and branch.
  QCoro::Task<Rows> getSections();
  QCoro::Task<Rows> getOptions();
  QCoro::Task<Rows> getClasses();
  QCoro::Task<Rows> getAnnees();
  QCoro::Task<Rows> getFrais();
  QCoro::Task<Rows> getHorairesClasse();
  QCoro::Task<Rows> getJoursFeries();
  QCoro::Task<Rows> getVacancesEcole();

  // Reference writes on the server (online devices; local ones write their tables themselves).
  QCoro::Task<QString> addRefOnline(QString table, Row ligne);
  QCoro::Task<> updateRefOnline(QString table, QString iu, Row changements);
  QCoro::Task<> deleteRefOnline(QString table, QString iu);

  // Live pupils per grouping value (absent value under "").
  QCoro::Task<QMap<QString, int>> countApprenantsByAnnee();
  QCoro::Task<QMap<QString, int>> countApprenantsBySection();
  QCoro::Task<QMap<QString, int>> countApprenantsByOption();

  // Empty filters and a blank q add no condition; a limit of 0 means every pupil.
  QCoro::Task<Rows> getApprenants(QString classe = {}, QString optiona = {}, QString section = {},
                                  QString q = {}, int limit = 0, int offset = 0);
  // The live pupil of that number in any branch of the firm.
  QCoro::Task<std::optional<Row>> getApprenantByMatricule(QString matricule);
  QCoro::Task<Row> addApprenantOnline(Row ligne);
  QCoro::Task<> updateApprenantOnline(QString code, Row changements);
  QCoro::Task<> deleteApprenantOnline(QString code);

  // Fee payments (sale lines "PAIEMENT FRAIS").
  // What each pupil paid on a fee, per currency (a line without one under "").
  using PayesParDevise = QHash<QString, QHash<QString, double>>;
  QCoro::Task<PayesParDevise> getPayeResume(QString codeFrais, QString annee);
  // What a pupil paid on a fee of `devise`: lines of that currency and lines without one.
  static double payeEn(const PayesParDevise& payes, const QString& matricule, const QString& devise);
  QCoro::Task<double> getPayeEleve(QString matricule, QString annee, QString devise);
  QCoro::Task<Rows> getPaiementsEleve(QString matricule);
  // Per fee, what was paid in `devise` (lines without a currency count in every one).
  QCoro::Task<QMap<QString, double>> getPayesParCategorie(QString matricule, QString annee, QString devise);
  QCoro::Task<> addPaiementScolaireOnline(Row vente);

  // ID-card templates ("ecole" pupils, "service" workers and subscribers).
  QCoro::Task<QString> downloadCardTemplates(QString kind = QStringLiteral("ecole"));
  QCoro::Task<> uploadCardTemplates(QString bundle, QString kind = QStringLiteral("ecole"));

  // Photos. A reference is "no"/empty (none), a local path (holds a slash) or a server file name.
  static QString photoUrl(const QString& nom);
  static bool estCheminLocal(const QString& photo);
  // The file a row's photo names when it is one this application stored in its photo folder (straight
  // in it, links resolved), else empty: rows come from other posts, and a path of theirs must never
  // make this one read and send its own files.
  static QString photoStockee(const QString& photo);
  static QString nomPhotoServeur(const QString& matricule);  // "srv_<letters, digits, _>.jpg"
  static QString dossierPhotos();                            // created; throws when it cannot be
  QCoro::Task<QString> uploadPhotoOnline(QString matricule, QString chemin);
  QCoro::Task<QString> updateApprenantPhoto(QString matricule, QString chemin, Row apprenant);
  struct ComptesImages {
    int total = 0;
    int ok = 0;
    int fail = 0;
  };
  using Progression = std::function<void(int fait, int total)>;
  QCoro::Task<ComptesImages> importImagesApprenants(Progression progression = {});
  QCoro::Task<ComptesImages> exportImagesApprenants(Progression progression = {});

  // One form to the school endpoint: the answer object when its status is "success".
  QCoro::Task<QJsonObject> postRaw(ChampsFormulaire champs);

  // A number value as it is, text read as a decimal number, anything else 0.
  static double _d(const QVariant& v);

 private:
  void charger();
  ChampsFormulaire base(const QString& action, bool avecSuc = true);
  QCoro::Task<Rows> _postAction(ChampsFormulaire champs);
  QCoro::Task<Rows> _fetchOnline(QString action);
  QCoro::Task<Rows> lireReference(QString table, QString action, QString ordre);
  QCoro::Task<QMap<QString, int>> compter(QString colonne, QString action);

  QString _idm;
  QString _idSuc;
  QString _mode = QStringLiteral("non");
  bool _charge = false;
};
