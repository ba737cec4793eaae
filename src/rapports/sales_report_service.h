#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/types.h"

class BlocPdf;

// What one report is gathered with: the online flag and the date axis travel with the report, so
// that a report and a workbook export never see each other's settings.
struct ContexteRapportVentes {
  bool enLigne = false;
  QString axe = QStringLiteral("date_operation");
  bool journee() const { return axe != QLatin1String("date_operation"); }
};

// The six texts of the dialog, in the order they are passed on.
struct EntreesRapportVentes {
  QString dateDebut;
  QString dateFin;
  QString synthese;
  QString caissier;
  QString idSuc;
  QString nomSuccursale;
};

// One named report query: the server's action and the filters it is sent with.
struct RequeteRapportVentes {
  QString action;  // lignes_ventes, lignes_paiements, lignes_supprimees, totaux_moyens
  QString idm;
  QString idSuc;  // the branch filter, "%" for every branch
  QString dateDebut;
  QString dateFin;
  QString caissier;
  bool synthese = false;
  bool formeFrais = false;
};

// Rows split by currency, currencies in the order of their first row.
using LignesParDevise = QList<QPair<QString, Rows>>;

// One payment means within one currency.
struct EntreeMoyen {
  QString moyen;
  double montant = 0;
  int factures = 0;
};
using TotauxParMoyen = QList<QPair<QString, QList<EntreeMoyen>>>;

// What a currency's sales add up to (product form: all of them; fee form: montant only).
struct TotauxDevise {
  double qte = 0, totPa = 0, totPv = 0, profit = 0, remise = 0, tva = 0, montant = 0;
};

// One row of a report table: what it is decides how it is drawn.
struct LigneTableauVentes {
  enum Genre { Corps, SousTitre, Total, Espace, Equivalent };
  Genre genre = Corps;
  QStringList cellules;
};

struct SyntheseDevise {
  QString devise;
  double ventes = 0;  // tot_pv, or montant in the fee form
  double avances = 0;
  double totPa = 0, profit = 0, remise = 0, tva = 0;
  double general() const { return ventes + avances; }
};

// Everything one sales report is laid out from.
struct DonneesRapportVentes {
  EntreesRapportVentes entrees;
  QString filtreSuc;  // "%" for every branch
  QString nomSuccursale;
  QString agent, entreprise, adresse, telephone, dateStamp;
  QString role;
  bool synthese = false, admin = false, formeFrais = false, gros = false;
  QString payeur;
  double taux = 0;
  bool equivalentsUsd = false;
  LignesParDevise ventes, paiements, supprimees;
  QList<QPair<QString, TotauxDevise>> totauxVentes;  // filled by the sales table
  QList<LigneTableauVentes> lignesPaiements;
  QList<QPair<QString, double>> totauxPaiements;
  TotauxParMoyen moyens;
};

// The line values of the product form (detail or summary), missing numbers counting as 0.
struct ValeursLigneVente {
  double q = 0, remise = 0, tva = 0, totPa = 0, totPv = 0, profit = 0, pa = 0, pv = 0;
  std::optional<double> gros;  // quantity in wholesale units
};

// The sales and takings report: gathering (local tables or, online only, the firm's server), the
// PDF and the workbook. The dialog and its two roads, which show their outcome, are
// RapportVentesDialog's.
class SalesReportService {
 public:
  SalesReportService() = delete;

  static constexpr auto kChemin = "/meruva/mob/api_rapport_ventes.php";
  static constexpr int kDelaiMs = 25000;
  static constexpr int kDelaiCaissiersMs = 15000;

  // Gathering alone: everything the documents need. Throws when a query fails.
  static QCoro::Task<DonneesRapportVentes> rassembler(EntreesRapportVentes e);
  // Gathers, then lays out and writes the file "ventes_<ms>.pdf" in the temporary folder off the UI
  // thread. Empty when `continuer` answers no before the file is kept. Throws on any failure.
  static QCoro::Task<QString> produireFichier(EntreesRapportVentes e, std::function<bool()> continuer);
  // The document; it runs off the UI thread (no widget, no service).
  static QByteArray produirePdf(DonneesRapportVentes& d);

  static ContexteRapportVentes contexteCourant();  // online flag and axis from the settings
  static QString _resoudreAxe();
  static bool secteurFrais(const QString& secteur);
  static QString motPayeur(const QString& secteur);  // after TermesSecteur::setSecteur

  static QString _requeteVentes(const QString& axe, const QString& caissier, bool formeFrais, bool synthese);
  static QString _requeteSupprimees(const QString& axe, const QString& caissier, bool formeFrais,
                                    bool synthese);
  static QString _requetePaiements();
  static QString _requeteTotauxParMoyen(const QString& axe, const QString& caissier);
  // firm, branch filter, start, end and the cashier unless it is "tous".
  static QVariantList parametres(const QString& idm, const QString& filtreSuc, const EntreesRapportVentes& e);

  // Runs one query, locally on the worker connection or online. Throws ErreurMeruva on failure.
  static QCoro::Task<Rows> _q(ContexteRapportVentes ctx, RequeteRapportVentes requete, QString sql,
                              QVariantList params);
  // The online form of a request, fields in the order they are sent.
  static QList<QPair<QString, QString>> champsEnLigne(const ContexteRapportVentes& ctx,
                                                      const RequeteRapportVentes& r);
  // The number keys of an online row become reals; a text that is no number throws ErreurMeruva.
  static Row convertirLigneEnLigne(Row ligne);

  // Never fails: an empty list after a failure.
  static QCoro::Task<TotauxParMoyen> _totauxParMoyen(ContexteRapportVentes ctx, RequeteRapportVentes requete,
                                                     QVariantList params);
  static TotauxParMoyen lireTotauxParMoyen(const Rows& lignes);
  static QList<QStringList> _tableauMoyensExcel(const TotauxParMoyen& totaux, int largeur);
  static std::vector<std::unique_ptr<BlocPdf>> _tableauMoyensPdf(const TotauxParMoyen& totaux);

  static LignesParDevise parDevise(const Rows& lignes, const QString& deviseDefaut);
  static ValeursLigneVente valeursLigne(const Row& l, bool synthese);
  static bool equivalentsUsd(bool convertir, double taux, const LignesParDevise& ventes);
  static QList<SyntheseDevise> synthese(const DonneesRapportVentes& d);
  // Sales table rows of one currency; stores its totals in the data.
  static QList<LigneTableauVentes> generateTableRows(DonneesRapportVentes& d, const Rows& lignes,
                                                     const QString& devise);
  static QStringList colonnesVentes(const DonneesRapportVentes& d);
  static QList<LigneTableauVentes> generateDeletedTableRows(const DonneesRapportVentes& d, const Rows& lignes,
                                                            const QString& devise);
  static QStringList colonnesSupprimees(const DonneesRapportVentes& d);
  // Whole tables as the document shows them (sub-headings, totals and spacers included).
  static QList<LigneTableauVentes> tableauVentes(DonneesRapportVentes& d);
  static QList<LigneTableauVentes> tableauSupprimees(const DonneesRapportVentes& d);
  static QStringList colonnesSynthese(const DonneesRapportVentes& d);
  static QList<LigneTableauVentes> tableauSynthese(const DonneesRapportVentes& d);
  // Payment rows and totals per currency.
  static void construirePaiements(DonneesRapportVentes& d);

  static double nombre(const QVariant& v);  // missing or unreadable: 0

  // The workbook rows (title block, lines, totals, takings) for the given lines.
  static QList<QStringList> lignesClasseur(const EntreesRapportVentes& e, const QString& entreprise,
                                           const QString& nomSuccursale, bool journee, bool synthese,
                                           bool admin, bool formeFrais, const QString& payeur,
                                           const Rows& lignes, const TotauxParMoyen& moyens);
};
