#include "depenses/immobilisation.h"

#include <QDebug>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"

namespace {

QDate aujourdhuiImmo() { return horloge::maintenant().date(); }

QDate dateImmo(const QString& texte) { return QDate::fromString(texte, formatsDate::kJourStocke); }
}  // namespace

Immobilisation Immobilisation::fromMap(const Row& r) {
  Immobilisation i;
  i.id = r.value(QStringLiteral("id")).toLongLong();
  i.nomBien = enTexte::champ(r, "nom_bien");
  i.categorie = enTexte::champ(r, "categorie");
  i.dateAcquisition = enTexte::champ(r, "date_acquisition");
  i.dureeAmortissement = r.value(QStringLiteral("duree_amortissement")).toInt();
  i.valeurAcquisition = lecteurNombre::champ(r, "valeur_acquisition");
  i.valeurResiduelle = lecteurNombre::champ(r, "valeur_residuelle");
  i.amortissementAnnuel = lecteurNombre::champ(r, "amortissement_annuel");
  return i;
}

bool Immobilisation::calculable() const {
  const QDate d = dateImmo(dateAcquisition);
  return d.isValid() && d <= aujourdhuiImmo() && dureeAmortissement >= 1 && valeurAcquisition > 0;
}

double Immobilisation::calculValeurComptable() const {
  if (!calculable()) return 0;
  // Whole calendar years: bought on 31 December, one year has passed on 1 January.
  const int n = aujourdhuiImmo().year() - dateImmo(dateAcquisition).year();
  if (n >= dureeAmortissement) return valeurResiduelle;
  return valeurAcquisition - ((valeurAcquisition - valeurResiduelle) / dureeAmortissement) * n;
}

namespace immobilisations {

QStringList categories() {
  return {QStringLiteral("Terrains et bâtiments"),
          QStringLiteral("Machines et équipements"),
          QStringLiteral("Véhicules"),
          QStringLiteral("Matériel informatique"),
          QStringLiteral("Meubles et agencements"),
          QStringLiteral("Brevets et licences"),
          QStringLiteral("Fonds de commerce")};
}

QList<Immobilisation> lire() {
  const auto& p = PreferencesStore::instance();
  const Rows rows = DatabaseService::instance().query(
      kTable, {.where = QStringLiteral("idm = ? AND id_suc = ?"),
               .whereArgs = {p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc"))},
               .orderBy = QStringLiteral("id")});
  QList<Immobilisation> l;
  l.reserve(rows.size());
  for (const Row& r : rows) l << Immobilisation::fromMap(r);
  return l;
}

QList<Immobilisation> filtrer(const QList<Immobilisation>& tous, const QString& requete) {
  const QString q = requete.toLower();
  if (q.isEmpty()) return tous;
  QList<Immobilisation> l;
  for (const Immobilisation& i : tous)
    if (i.nomBien.toLower().contains(q) || i.dateAcquisition.contains(q) ||
        enTexte::decimal(i.valeurAcquisition).contains(q))
      l << i;
  return l;
}

double total(const QList<Immobilisation>& tous) {
  double t = 0;
  for (const Immobilisation& i : tous) t += i.calculValeurComptable();
  return t;
}

Saisie lireSaisie(const QString& nom, const QString& categorie, const QString& date, const QString& valeur,
                  const QString& duree) {
  Saisie s{nom, categorie, date.trimmed(), 0, 0, {}};
  if (nom.trimmed().isEmpty())
    s.erreurs.append({QStringLiteral("nom"), QStringLiteral("Le nom du bien est requis.")});
  const QDate d = dateImmo(s.date);
  if (!d.isValid())
    s.erreurs.append({QStringLiteral("date"), QStringLiteral("Date attendue au format aaaa-mm-jj.")});
  else if (d > aujourdhuiImmo())
    s.erreurs.append({QStringLiteral("date"), QStringLiteral("La date ne peut pas être dans le futur.")});
  lecteurNombre::ReglesMontant regles;
  regles.nonNul = true;
  if (const lecteurNombre::MontantSaisi v =
          lecteurNombre::montant(valeur, QStringLiteral("Valeur Acquisition"), regles);
      !v)
    s.erreurs.append({QStringLiteral("valeur"), v.refus});
  else
    s.valeur = *v;
  if (const auto n = lecteurNombre::lireEntier(duree); !n || *n < 1 || *n > 1000)
    s.erreurs.append({QStringLiteral("duree"), QStringLiteral("Durée en années entières, au moins 1.")});
  else
    s.duree = static_cast<int>(*n);
  return s;
}

qint64 enregistrer(const Saisie& s) {
  const QString iu = horloge::maintenant().toString(formatsDate::kHorodatage);
  const auto& p = PreferencesStore::instance();
  return DatabaseService::instance().insert(
      kTable,
      {{QStringLiteral("nom_bien"), s.nom},
       {QStringLiteral("categorie"), s.categorie},
       {QStringLiteral("date_acquisition"), s.date},
       {QStringLiteral("type_amortissement"), QStringLiteral("Linéaire")},
       {QStringLiteral("duree_amortissement"), s.duree},
       {QStringLiteral("valeur_acquisition"), s.valeur},
       {QStringLiteral("valeur_residuelle"), 0.0},
       {QStringLiteral("amortissement_annuel"), s.valeur / s.duree},
       {QStringLiteral("valeur_comptable"), s.valeur},
       {QStringLiteral("idm"), p.texte(QStringLiteral("idm"), QStringLiteral("no"))},
       {QStringLiteral("iu"), iu},
       {QStringLiteral("id_suc"), p.texte(QStringLiteral("idsuc"), QStringLiteral("no"))}},
      Conflit::Replace);
}

void supprimer(qint64 id) {
  DatabaseService::instance().supprimerLignes(kTable, QStringLiteral("id = ?"), {id});
}

}  // namespace immobilisations
