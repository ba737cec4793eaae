/*
 * Downloads the category list or the till-label list and writes its entries to the local tables
 * categories and libelle_caisse. Both public methods await one shared coroutine, where the
 * ListeRef value picks the path, the form fields, the JSON key and the function that stores a row.
 * The request takes idm, and for labels idsuc, from PreferencesStore, so these must be stored
 * before the call. The caller hears about progress only through optional callbacks, while standard
 * exceptions raised during the exchange end in the log.
 */
#include "auth/listes_reference.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"

const QString ListesReference::kCheminCategories = QStringLiteral("/meruva/mob/recuperer_categories.php");
const QString ListesReference::kCheminLibelles = QStringLiteral("/meruva/mob/recuperer_categories100.php");

namespace {
enum class ListeRef { Categories, Libelles };

// Looks for the pair (categorie, idm): a match refreshes id_enligne and status, a miss inserts a
// full row. The server's "iu" field lands in id_enligne here, whereas labels keep it in a column
// called iu.
void enregistrerCategorie(DatabaseService& db, const QJsonObject& e) {
  const QString categorie = serveur::texte(e.value(QLatin1String("categorie"))),
                idm = serveur::texte(e.value(QLatin1String("idm")));
  const Rows existe = db.rawQuery(QStringLiteral("SELECT id FROM categories WHERE categorie = ? AND idm = ?"),
                                  {categorie, idm});
  // An existing name takes the server's identifier whatever firm the other rows belong to.
  if (!existe.isEmpty())
    db.update(QStringLiteral("categories"),
              {{QStringLiteral("id_enligne"), serveur::texte(e.value(QLatin1String("iu")))},
               {QStringLiteral("status"), serveur::texte(e.value(QLatin1String("status")))}},
              QStringLiteral("categorie = ?"), {categorie});
  else
    db.insert(QStringLiteral("categories"),
              {{QStringLiteral("categorie"), categorie},
               {QStringLiteral("id_enligne"), serveur::texte(e.value(QLatin1String("iu")))},
               {QStringLiteral("idm"), idm},
               {QStringLiteral("status"), serveur::texte(e.value(QLatin1String("status")))}},
              Conflit::Replace);
}

// Insert only: a label already stored keeps its present status and iu, even if the server now
// sends others. The key has three parts, so the same text under two id_suc values gives two rows.
void enregistrerLibelle(DatabaseService& db, const QJsonObject& e) {
  const QString libelle = serveur::texte(e.value(QLatin1String("libelle"))),
                idm = serveur::texte(e.value(QLatin1String("idm"))),
                idSuc = serveur::texte(e.value(QLatin1String("id_suc")));
  const Rows existe = db.rawQuery(
      QStringLiteral("SELECT id FROM libelle_caisse WHERE libelle = ? AND idm = ? AND id_suc = ?"),
      {libelle, idm, idSuc});
  if (!existe.isEmpty()) return;
  db.insert(QStringLiteral("libelle_caisse"),
            {{QStringLiteral("libelle"), libelle},
             {QStringLiteral("idm"), idm},
             {QStringLiteral("id_suc"), idSuc},
             {QStringLiteral("status"), serveur::texte(e.value(QLatin1String("status")))},
             {QStringLiteral("iu"), serveur::texte(e.value(QLatin1String("iu")))}},
            Conflit::Replace);
}

ChampsFormulaire champsListe(ListeRef liste, const QString& idm) {
  if (liste == ListeRef::Categories) return {{QStringLiteral("idm"), idm}};
  return {{QStringLiteral("idm"), idm},
          {QStringLiteral("idsuc"), PreferencesStore::instance().texte(QStringLiteral("idsuc"))}};
}

// Both arguments are taken by value because the coroutine outlives the call that starts it. Each
// callback may be empty and is tested before use. chargement(true) must stay paired with the
// chargement(false) at the end, since the login screen counts them; an early co_return would leave
// its button busy.
QCoro::Task<> synchroniserListe(ListeRef liste, RetoursListes retours) {
  if (retours.chargement) retours.chargement(true);
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  if (idm.isEmpty()) {
    if (retours.toast) retours.toast(QStringLiteral("Erreur : ID utilisateur manquant !"));
  } else {
    try {
      const bool categories = liste == ListeRef::Categories;
      ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
          categories ? ListesReference::kCheminCategories : ListesReference::kCheminLibelles,
          champsListe(liste, idm), horloge::delaiMs(ListesReference::kDelaiRequeteMs));
      // A status such as 500 is reported in the bar without throwing. A status of 0 goes to the
      // other branch, where ok() and lireJson() decide.
      if (r.statutHttp != 0 && r.statutHttp != 200) {
        if (retours.barre) retours.barre(QStringLiteral("Erreur serveur"), 4000);
      } else {
        // lireJson() runs only if ok() holds, and r.json is read only after both succeed. The
        // exception is caught below, so these failures show no bar.
        if (!r.ok() || !r.lireJson())
          throw ErreurServeur(r.echec, r.echec == EchecServeur::DelaiDepasse
                                           ? QStringLiteral("Délai d’attente de la requête dépassé")
                                           : r.texteEchec());
        const QString cle = categories ? QStringLiteral("categories") : QStringLiteral("libelles");
        // A missing key yields an undefined value, which is not an array, and so ends in the "no
        // data" message. An empty array with a good status counts as a success.
        if (serveur::status(r.json) && r.json.value(cle).isArray()) {
          auto& db = DatabaseService::instance();
          co_await db.database();
          for (const QJsonValue& v : r.json.value(cle).toArray()) {
            if (categories)
              enregistrerCategorie(db, v.toObject());
            else
              enregistrerLibelle(db, v.toObject());
          }
          if (retours.barre) retours.barre(QStringLiteral("Synchronisation terminée avec succès !"), 4000);
        } else if (retours.barre) {
          retours.barre(QStringLiteral("Aucune donnée à synchroniser."), 4000);
        }
      }
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Erreur lors de la synchronisation : ") + texteErreur(e);
    }
  }
  if (retours.chargement) retours.chargement(false);
}
}  // namespace

QCoro::Task<> ListesReference::synchroniserCategories(RetoursListes retours) {
  co_await synchroniserListe(ListeRef::Categories, retours);
}

QCoro::Task<> ListesReference::synchroniserCategoriesLibelles(RetoursListes retours) {
  co_await synchroniserListe(ListeRef::Libelles, retours);
}
