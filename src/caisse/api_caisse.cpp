/*
 * Builds the form fields for the till endpoint and posts them, wrapping each reply in a
 * ReponseCaisse. Sales and cart edits share the identity fields idm and id_suc, read from the
 * preferences at the time of the call. Transport failures are not turned into exceptions here:
 * poster returns them in brute, and enregistrerVente reads that to decide on its second attempt.
 */
#include "caisse/api_caisse.h"

#include <QDebug>
#include <QJsonDocument>

#include "core/api_http.h"
#include "core/ecrivain_json.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/nombres_recus.h"
#include "core/preferences_store.h"

// A reply that is no JSON object fails here whatever its HTTP status; the status member must also
// be exactly "success".
bool ReponseCaisse::succes() const { return json && statut() == QLatin1String("success"); }
QString ReponseCaisse::statut() const { return serveur::texte(corps.value(QStringLiteral("status"))); }
QString ReponseCaisse::message() const { return serveur::message(corps); }

namespace apiCaisse {

const QString kChemin = QStringLiteral("/meruva/mob/api_caisse.php");

QCoro::Task<ReponseCaisse> poster(ChampsFormulaire champs, int delaiMs) {
  ReponseCaisse r;
  r.brute = co_await ApiHttp::post(kChemin, champs, horloge::delaiMs(delaiMs));
  // With a status other than 200 the body is not parsed: json stays false and corps empty, while
  // brute still holds the raw reply for the caller.
  if (r.brute.statutHttp == 200) {
    const QJsonDocument d = QJsonDocument::fromJson(r.brute.corps);
    r.json = d.isObject();
    r.corps = d.object();
  }
  co_return r;
}

// The moment and iu come from the caller, so mois, annee and date_operation all derive from the
// one quand and cannot straddle midnight. Quantities and prices are written through reel, the
// other members through membre.
QByteArray donneesVente(const Row& p, double quantite, const ReglagesCaisse& r, const QString& iu,
                        const QDateTime& quand) {
  const auto& prefs = PreferencesStore::instance();
  // The product's own currency wins; the till's setting serves only when the row has none.
  const QString devise = enTexte::champ(p, "devise").isEmpty() ? r.devise : enTexte::champ(p, "devise");
  EcrivainJson j;
  j.debutObjet()
      .membre(u"id_produit", enTexte::champ(p, "id"))
      .membre(u"produit", enTexte::champ(p, "produit"))
      .cle(u"qte")
      .reel(quantite)
      .cle(u"pa")
      .reel(nombresRecus::champ(p, "pa"))
      .cle(u"pv")
      .reel(nombresRecus::champ(p, "pv"))
      .membre(u"mois", quand.toString(formatsDate::kMois))
      .membre(u"annee", quand.toString(formatsDate::kAnnee))
      .membre(u"id_categorie", enTexte::champ(p, "id_categorie"))
      .membre(u"facture", r.idUser)
      .membre(u"date_operation", quand.date().toString(formatsDate::kJourStocke))
      .cle(u"tva")
      .reel(nombresRecus::champ(p, "tva"))
      .membre(u"user", r.nomUtilisateur)
      .membre(u"id_user", r.email)
      .membre(u"barcode", enTexte::champ(p, "barcode"))
      .membre(u"nature", enTexte::champ(p, "nature"))
      .membre(u"devise", devise)
      .cle(u"qte_par_gros")
      .reel(nombresRecus::champ(p, "qte_par_gros"))
      .cle(u"pv_gros")
      .reel(nombresRecus::champ(p, "pv_gros"))
      .membre(u"iu", iu)
      .membre(u"vendresansstock", prefs.texte(QStringLiteral("vendre_sans_stock")))
      .membre(u"vente_stock_insuffisant", prefs.texte(QStringLiteral("vente_stock_insuffisant")))
      .finObjet();
  return j.texte();
}

QCoro::Task<ReponseCaisse> enregistrerVente(Row produit, double quantite, ReglagesCaisse r, QDateTime quand) {
  // The fields are built once, before the first attempt. newIu is called here, so building them
  // again for the second attempt would give the same sale another identifier.
  const ChampsFormulaire champs{
      {QStringLiteral("action"), QStringLiteral("enregistrer_vente")},
      {QStringLiteral("idm"), PreferencesStore::instance().texte(QStringLiteral("idm"))},
      {QStringLiteral("id_suc"), PreferencesStore::instance().texte(QStringLiteral("idsuc"))},
      {QStringLiteral("data"),
       QString::fromUtf8(donneesVente(produit, quantite, r, newIu(r.idUser), quand))}};
  ReponseCaisse rep = co_await poster(champs, kDelaiMs);
  // Only a timeout leads to the second attempt, since the server may have recorded the sale
  // without its answer arriving. Other failures go straight back to the caller. The second reply
  // replaces the first, even if it failed too.
  if (rep.brute.echec == EchecServeur::DelaiDepasse) {
    qInfo().noquote() << QStringLiteral("[CAISSE] délai dépassé → second essai, même identifiant");
    rep = co_await poster(champs, kDelaiSecondEssaiMs);
  }
  qInfo().noquote() << QStringLiteral("[CAISSE] enregistrer_vente MYSQL HTTP ") +
                           QString::number(rep.brute.statutHttp) + QStringLiteral(" body=") +
                           rep.brute.texte().left(300);
  co_return rep;
}

ChampsFormulaire champsPanier(const ReglagesCaisse& r, const QString& action) {
  const auto& prefs = PreferencesStore::instance();
  return {{QStringLiteral("action"), action},
          {QStringLiteral("idm"), prefs.texte(QStringLiteral("idm"))},
          {QStringLiteral("id_suc"), prefs.texte(QStringLiteral("idsuc"))},
          {QStringLiteral("facture"), r.idUser}};
}

// Extends the common cart fields with one edited line. The remise of the edit is per unit and is
// posted for the whole line: a remise of 2 on a quantite of 3 goes out as 6, while pv stays the
// unit price. Each call draws a new iu, so a repeat of the same edit must reuse the returned
// fields rather than call this again.
ChampsFormulaire champsModifierVente(const ReglagesCaisse& r, const EditionCaisse& e,
                                     const QDateTime& quand) {
  ChampsFormulaire c = champsPanier(r, QStringLiteral("modifier_vente"));
  c << qMakePair(QStringLiteral("id_produit"), e.idProduit)
    << qMakePair(QStringLiteral("nouvelle_qte"), enTexte::decimal(e.quantite))
    << qMakePair(QStringLiteral("remise"), enTexte::decimal(e.remise * e.quantite))
    << qMakePair(QStringLiteral("pv"), enTexte::decimal(e.prix))
    << qMakePair(QStringLiteral("qte_precedente"), enTexte::decimal(e.quantitePrecedente))
    << qMakePair(QStringLiteral("stock_qte"), enTexte::decimal(e.stock))
    << qMakePair(QStringLiteral("apply_gros"), e.gros ? QStringLiteral("1") : QStringLiteral("0"))
    << qMakePair(QStringLiteral("date_operation"), quand.date().toString(formatsDate::kJourStocke))
    << qMakePair(QStringLiteral("iu"), newIu(r.idUser));
  return c;
}

}  // namespace apiCaisse
