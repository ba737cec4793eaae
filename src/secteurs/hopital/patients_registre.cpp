/*
 * Reads and writes the `patients` table for the register screen and decides which menu entries a
 * patient gets. Deleting only sets `status` to 1 and both reads keep to `status` 0, so a deleted
 * patient leaves the list and the duplicate check while the row remains. The text "no" marks an
 * absent room, bed, exit or consultation, and the menu rules compare with exactly that text.
 */
#include "secteurs/hopital/patients_registre.h"

#include <QUrlQuery>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "secteurs/hopital/tables_hopital.h"

namespace patientsRegistre {
LignesBrutes charger(const QString& recherche) {
  // An empty search gives `%%`, which matches any name that is not NULL, so the whole register
  // comes back. The pattern is bound twice, once for each name column.
  const QString motif = QLatin1Char('%') + recherche + QLatin1Char('%');
  return DatabaseService::instance().rawQueryListes(
      QStringLiteral(
          "SELECT id, nom, prenom, adresse, telephone, email, total_facture, total_paye, genre, "
          "groupe_sanguin, code_chambre, code_lit, date_sortie, type, tutaire, tel_tutaire, iu, "
          "iu_hospital, derniere_consultation FROM patients WHERE idm=? AND id_suc=? AND status=? AND "
          "(nom LIKE ? OR prenom LIKE ?)"),
      {preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
       preference::texte(QStringLiteral("idsuc"), QStringLiteral("no")), 0, motif, motif});
}

std::optional<Row> doublon(const QString& nom, const QString& prenom) {
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM patients WHERE status=0 AND nom = ? AND prenom = ? LIMIT 1"),
      {nom, prenom});
  if (r.isEmpty()) return std::nullopt;
  return r.first();
}

QString questionDoublon(const Row& e) {
  return QStringLiteral("Un patient avec le nom ") + enTexte::champ(e, "nom") + QLatin1Char(' ') +
         enTexte::champ(e, "prenom") + QStringLiteral(" et le numéro de téléphone ") +
         enTexte::champ(e, "telephone") + QStringLiteral(" existe déjà. Voulez-vous insérer quand même ?");
}

Row nouveau(Row s) {
  s.insert(QStringLiteral("type"), QString());
  // The "no" room set here is what makes `entreesMenu` offer "Hospitaliser" for a new patient.
  for (const char* c : {"code_chambre", "code_lit", "date_sortie"})
    s.insert(QString::fromLatin1(c), QStringLiteral("no"));
  s.insert(QStringLiteral("idm"), preference::texte(QStringLiteral("idm"), QStringLiteral("no")));
  s.insert(QStringLiteral("id_suc"), preference::texte(QStringLiteral("idsuc"), QStringLiteral("no")));
  // Two patients added in one second keep distinct keys.
  s.insert(QStringLiteral("iu"), identifiantHopital(QStringLiteral("P")));
  return s;
}

void ajouter(const Row& patient) {
  // A named local, so the hospital scope lasts until the write below is done; an unnamed temporary
  // would end with its own statement. `modifier` and `supprimer` do the same.
  const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
  DatabaseService::instance().insert(QStringLiteral("patients"), patient, Conflit::Replace);
}

const QStringList& champsModification() {
  static const QStringList c = {"nom",           "prenom", "adresse",        "telephone",    "email",
                                "total_facture", "genre",  "groupe_sanguin", "code_chambre", "code_lit",
                                "date_sortie",   "type",   "tutaire",        "tel_tutaire"};
  return c;
}

void modifier(qint64 id, const QMap<QString, QString>& champs) {
  Row r;
  // Copies the values as text first; `total_facture` is then replaced by its parsed number.
  // Parsing comes before the update, so an unreadable amount throws with nothing written.
  for (auto it = champs.begin(); it != champs.end(); ++it) r.insert(it.key(), it.value());
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = true;
  // Named as the form labels the field.
  r.insert(QStringLiteral("total_facture"),
           lecteurNombre::exigerMontant(champs.value(QStringLiteral("total_facture")),
                                        QStringLiteral("total_facture"), regles));
  const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
  DatabaseService::instance().update(QStringLiteral("patients"), r, QStringLiteral("id = ?"), {id});
}

void supprimer(qint64 id) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
  DatabaseService::instance().update(QStringLiteral("patients"), {{QStringLiteral("status"), 1}},
                                     QStringLiteral("id = ?"), {id});
}

QStringList entreesMenu(const Row& p) {
  // Returns fixed values, not labels: the screen translates them for display and branches on them.
  // A patient with room "no", 40 paid out of 100 and no consultation gets Consultation,
  // Hospitaliser, Paiement, Rendez-vous and Modifier.
  QStringList e{QStringLiteral("Consultation")};
  if (enTexte::champ(p, "code_chambre") == QLatin1String("no")) e << QStringLiteral("Hospitaliser");
  // Compared through `centimes` so that a rounding remainder does not offer a payment. Missing
  // amounts read as 0, and 0 against 0 offers none.
  if (montants::centimes(p.value(QStringLiteral("total_paye")).toDouble()) <
      montants::centimes(p.value(QStringLiteral("total_facture")).toDouble()))
    e << QStringLiteral("Paiement");
  e << QStringLiteral("Rendez-vous") << QStringLiteral("Modifier");
  if (enTexte::champ(p, "derniere_consultation") != QLatin1String("no")) e << QStringLiteral("Imprimer");
  return e;
}

QUrl adresseMessages() {
  QUrlQuery q;
  // The keys serve both as preference names and as query parameters; one without a stored value is
  // sent as "no".
  for (const char* cle : {"secteur", "idm", "idsuc"})
    q.addQueryItem(QString::fromLatin1(cle),
                   preference::texte(QString::fromLatin1(cle), QStringLiteral("no")));
  q.addQueryItem(QStringLiteral("categorie"), QStringLiteral("patients"));
  QUrl u = ServeurClient::url(QStringLiteral("/meruva/mob/connexion_envoisms.php"));
  u.setQuery(q);
  return u;
}
}  // namespace patientsRegistre
