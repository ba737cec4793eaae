/*
 * Turns a holder's database row and the screen's context into the data a card face draws, for
 * pupils, workers and subscribers. ProfilCarte::de picks one of three constant profiles, and
 * donnees then builds the wording and lines for that kind, reading row values through champ.
 * Stored text uses "no" as a second way of saying empty, so values are filtered for it both on
 * reading and once the lines are assembled. The photo and logo are not filled here: the caller
 * sets them on the returned data before drawing.
 */
#include "cartes/profil_carte.h"

#include <QStringList>
#include <algorithm>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/termes_secteur.h"

namespace {
// The initialisers are positional and must follow the field order of ProfilCarte; the two closing
// flags are datesCommutables, then photoCommutable.
const ProfilCarte kProfilEleve{GenreCarte::eleve,
                               "ecole_card_model",
                               "ecole_card_palette",
                               "ecole_card_templates",
                               "ecole_card_selected_custom",
                               "ecole_card_preset_tweaks",
                               "ecole_card_mention",
                               false,
                               false};
const ProfilCarte kProfilTravailleur{GenreCarte::travailleur,
                                     "service_card_model",
                                     "service_card_palette",
                                     "service_card_templates",
                                     "service_card_selected_custom",
                                     "travailleur_card_preset_tweaks",
                                     "carte_service_mention",
                                     true,
                                     false};
// Shares its model, palette, template, selection and mention keys with the worker profile; only
// the preset tweaks have a key of their own.
const ProfilCarte kProfilAbonne{GenreCarte::abonne,
                                "service_card_model",
                                "service_card_palette",
                                "service_card_templates",
                                "service_card_selected_custom",
                                "abonne_card_preset_tweaks",
                                "carte_service_mention",
                                false,
                                true};

// The match is exact and case-sensitive: "no" counts as blank, "No" is kept as text.
bool renseigneCarte(const QString& t) { return !t.isEmpty() && t != QStringLiteral("no"); }

// Blank parts are dropped before joining, so a missing middle name leaves no double space.
QString joindreRenseignes(const QStringList& morceaux) {
  QStringList l;
  for (const QString& m : morceaux)
    if (renseigneCarte(m)) l << m;
  return l.join(QLatin1Char(' '));
}
}  // namespace

namespace cartes {
QString champ(const Row& ligne, const char* cle) {
  const QVariant v = ligne.value(QString::fromLatin1(cle));
  // A column absent from the row gives an invalid QVariant, which is null too, so it reads as
  // empty like a stored null.
  const QString t = v.isNull() ? QString() : v.toString();
  return t == QStringLiteral("no") ? QString() : t;
}

QString casedName(const QString& nom, int nameCase) {
  switch (nameCase) {
    case 1:
      return nom.toUpper();
    case 2:
      return nom.toLower();
    case 3: {
      // Empty pieces are kept by the split, so repeated spaces survive the join. Only a space
      // starts a word: "jean-PIERRE luse" becomes "Jean-pierre Luse".
      QStringList mots = nom.split(QLatin1Char(' '));
      for (QString& m : mots)
        if (!m.isEmpty()) m = m.left(1).toUpper() + m.mid(1).toLower();
      return mots.join(QLatin1Char(' '));
    }
    default:
      return nom;
  }
}

// The 6.0 keeps the division in floating point. Eight lines give 0.75; nine would give 0.67,
// raised to 0.7.
double infoAutoFit(int lignes) { return lignes <= 6 ? 1.0 : std::clamp(6.0 / lignes, 0.7, 1.0); }

QString sexeAffiche(const QString& sexe) {
  if (!renseigneCarte(sexe)) return {};
  const QString s = sexe.toUpper();
  if (s == u"M" || s == u"H" || s == u"MASCULIN" || s == u"HOMME") return QStringLiteral("Masculin");
  if (s == u"F" || s == u"FEMININ" || s == u"FÉMININ" || s == u"FEMME") return QStringLiteral("Féminin");
  // An unrecognised value is shown as it was stored, not dropped.
  return sexe;
}
}  // namespace cartes

QString DonneesCarte::initiales() const {
  if (nomComplet.isEmpty()) return QStringLiteral("?");
  const QStringList morceaux = nomComplet.trimmed().split(QLatin1Char(' '));
  QString r;
  // At most two words count: "Anne Marie Luse" gives "AM". The explicit qsizetype is needed
  // because 2 and size() have different types.
  for (int i = 0; i < std::min<qsizetype>(2, morceaux.size()); ++i) r += morceaux[i].left(1);
  return r.toUpper();
}

// The profiles have static storage, so callers may keep the reference across a co_await, as
// genererMasse does.
const ProfilCarte& ProfilCarte::de(GenreCarte genre) {
  switch (genre) {
    case GenreCarte::travailleur:
      return kProfilTravailleur;
    case GenreCarte::abonne:
      return kProfilAbonne;
    default:
      return kProfilEleve;
  }
}

QString ProfilCarte::nomComplet(const Row& t) const {
  if (genre == GenreCarte::eleve)
    return joindreRenseignes(
        {cartes::champ(t, "nom"), cartes::champ(t, "postnom"), cartes::champ(t, "prenom")});
  return joindreRenseignes({cartes::champ(t, "civilite"), cartes::champ(t, "nom")});
}

QString ProfilCarte::numero(const Row& t) const {
  return cartes::champ(t, genre == GenreCarte::eleve ? "code" : "iu");
}

DonneesCarte ProfilCarte::donnees(const Row& t, const ContexteCarte& c) const {
  DonneesCarte d;
  const bool eleve = genre == GenreCarte::eleve;
  // Only a supplied name is upper-cased; the pupil fallback keeps its mixed case.
  d.entreprise = c.entreprise.isEmpty() ? (eleve ? QStringLiteral("École") : QStringLiteral("ENTREPRISE"))
                                        : c.entreprise.toUpper();
  d.titre = eleve ? TermesSecteur::carteEleve() : QStringLiteral("CARTE DE SERVICE");
  d.annee = eleve ? c.annee : QString();
  d.nomComplet = nomComplet(t);
  d.code = numero(t);
  d.mention = c.mention;
  const QDate jour = c.delivrance.isValid() ? c.delivrance : horloge::maintenant().date();
  const QString delivre = jour.toString(formatsDate::kJour);
  const QString naissance = cartes::champ(t, "date_naissance");
  if (eleve) {
    d.prefixeBande = QStringLiteral("MATRICULE ");
    d.prefixeVerso = QStringLiteral("Matricule : ");
    const QString sexe = cartes::sexeAffiche(cartes::champ(t, "sexe"));
    const QString lieu = cartes::champ(t, "lieu_naissance");
    d.lignes = {{QStringLiteral("Matricule"), d.code},   {QStringLiteral("Sexe"), sexe},
                {TermesSecteur::classe(), c.classeNom},  {QStringLiteral("Section"), c.sectionNom},
                {QStringLiteral("Option"), c.optionNom}, {QStringLiteral("Né(e) le"), naissance},
                {QStringLiteral("Lieu naiss."), lieu},   {QStringLiteral("Délivré le"), delivre}};
    // Starts at 2 for the number and the issue date, which are counted without a check. With all
    // six optional values filled, n is 8 and the factor 0.75; with four or fewer it stays 1.0.
    int n = 2;
    for (const QString& v : {sexe, c.classeNom, c.sectionNom, c.optionNom, naissance, lieu})
      if (renseigneCarte(v)) ++n;
    d.facteurInfo = cartes::infoAutoFit(n);
    d.phraseVerso = QStringLiteral("Scannez ce QR code dans l'application MERUVA pour identifier l'") +
                    TermesSecteur::eleveMin() + '.';
  } else {
    const bool travailleur = genre == GenreCarte::travailleur;
    d.prefixeBande = travailleur ? QStringLiteral("MATRICULE ") : QStringLiteral("N° ABONNÉ ");
    d.prefixeVerso = travailleur ? QStringLiteral("Matricule : ") : QStringLiteral("N° Abonné : ");
    const QString entree = cartes::champ(t, "date_entree");
    // A date switched off on the worker card becomes an empty value, which leaves its line out.
    // The switches have no effect on a subscriber's dates.
    d.lignes = {{travailleur ? QStringLiteral("Matricule") : QStringLiteral("N° Abonné"), d.code},
                {travailleur ? QStringLiteral("Fonction") : QStringLiteral("Catégorie"),
                 cartes::champ(t, travailleur ? "fonction" : "categorie")},
                {QStringLiteral("Téléphone"), cartes::champ(t, "telephone")},
                {QStringLiteral("Né(e) le"), !travailleur || c.showNaissance ? naissance : QString()},
                {QStringLiteral("Depuis"), !travailleur || c.showEntree ? entree : QString()},
                {QStringLiteral("Délivré le"), delivre}};
    // Six lines at most: these cards never shrink them.
    d.facteurInfo = 1.0;
    // A worker's photo ignores showPhoto. When this is false, genererMasse does not load the photo
    // at all.
    d.avecPhoto = travailleur || c.showPhoto;
    d.entrepriseVersoSuitFs = travailleur;
    d.phraseVerso = QStringLiteral("Scannez ce QR code dans l'application MERUVA pour identifier l'agent.");
  }
  // Section, option and class names come from the context without passing through champ, so a "no"
  // there is cleared here. The entries stay in the list with an empty value.
  for (LigneCarte& l : d.lignes)
    if (!renseigneCarte(l.valeur)) l.valeur.clear();
  return d;
}
