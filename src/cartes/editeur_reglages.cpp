/*
 * Edits the size factors of the preset style currently chosen, with a live view of both faces.
 * Sliders write into a private PresetTweak, and rafraichir sends it back to the rows and into new
 * drawings. openPresetTweakEditor takes that copy when the dialog is accepted, hands it to
 * EtatCarte and has it saved; a cancel changes nothing.
 */
#include "cartes/editeur_reglages.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "cartes/curseur_compact.h"
#include "cartes/etat_carte.h"
#include "cartes/faces_carte.h"

namespace {
// One row of the table from which the constructor builds the sliders.
struct CurseurReglage {
  const char* section;  // a new heading when set
  // Null when the label depends on the kind of card; libelleNumeroReglage then supplies it.
  const char* libelle;
  const char* nom;
  double PresetTweak::*champ;
  cartes::PasCurseur pas;
};

QString libelleNumeroReglage(GenreCarte genre) {
  return genre == GenreCarte::abonne ? QStringLiteral("N° abonné") : QStringLiteral("Matricule");
}

QString texteReglage(double v) { return QString::number(cartes::pourcent(v)) + QLatin1Char('%'); }
}  // namespace

// A style without a stored tweak starts from a default PresetTweak. Style and palette are kept as
// they were at opening, so the preview doesn't depend on etat afterwards.
EditeurReglages::EditeurReglages(QWidget* ecran, const EtatCarte& etat, DonneesCarte donnees)
    : CadreEditeurCarte(ecran, QStringLiteral("EditeurReglages"),
                        QStringLiteral("Tailles : ") + QString::fromUtf8(cartes::style(etat.model).name),
                        QStringLiteral("Appliquer"), QStringLiteral("appliquer")),
      _copie(etat.tweak(etat.model).value_or(PresetTweak{})),
      _donnees(std::move(donnees)),
      _style(etat.model),
      _palette(etat.palette) {
  // Order is layout: a row with a section opens a heading, and rows with nullptr fall under the
  // last one, so "Nom" and "Infos" after "Photo" belong to "Recto".
  const CurseurReglage curseurs[] = {
      {"Texte (global)", "Échelle globale", "fs", &PresetTweak::fs, {0.7, 1.5, 16}},
      {"Recto", "Photo", "ps", &PresetTweak::ps, {0.6, 1.5, 18}},
      {nullptr, "Nom", "rns", &PresetTweak::rns, {0.6, 1.8, 24}},
      {nullptr, "Infos", "ris", &PresetTweak::ris, {0.6, 1.8, 24}},
      {"Verso", "QR code", "qs", &PresetTweak::qs, {0.5, 1.5, 20}},
      {nullptr, "Nom", "vns", &PresetTweak::vns, {0.6, 1.8, 24}},
      {nullptr, nullptr, "vms", &PresetTweak::vms, {0.6, 1.8, 24}},
  };
  for (const CurseurReglage& c : curseurs) {
    if (c.section) titreSection(QString::fromUtf8(c.section));
    const QString libelle =
        c.libelle ? QString::fromUtf8(c.libelle) : libelleNumeroReglage(etat.profil->genre);
    // The field pointer is copied into the handler because c refers to a table that ends with the
    // constructor.
    auto* rangee = new CurseurCompact(libelle, c.pas, texteReglage, [this, champ = c.champ](double v) {
      _copie.*champ = v;
      rafraichir();
    });
    rangee->setObjectName(QStringLiteral("reglage_") + QLatin1String(c.nom));
    rangee->curseur()->setObjectName(QStringLiteral("curseur_") + QLatin1String(c.nom));
    corps()->addWidget(rangee);
    // _curseurs and _champs advance together: row i shows field i in rafraichir.
    _curseurs << rangee;
    _champs << c.champ;
  }
  _reinitialiser = new QPushButton(cartes::iconeReinitialiser(), QStringLiteral("Réinitialiser tout"));
  _reinitialiser->setObjectName(QStringLiteral("reinitialiserTout"));
  _reinitialiser->setFlat(true);
  corps()->addWidget(_reinitialiser, 0, Qt::AlignLeft);
  corps()->addStretch(1);
  // Resets the copy alone; the stored tweak goes when the user accepts, as setTweak removes a
  // neutral one.
  connect(_reinitialiser, &QPushButton::clicked, this, [this] {
    _copie = PresetTweak{};
    rafraichir();
  });
  rafraichir();
  ajusterHauteur();
}

// Runs after each change and once at the end of the constructor, when the rows and the reset
// button exist.
void EditeurReglages::rafraichir() {
  for (int i = 0; i < _curseurs.size(); ++i) _curseurs[i]->afficher(_copie.*_champs[i]);
  _reinitialiser->setVisible(!_copie.neutre());
  const ConstantesFace& k = ConstantesFace::ecran();
  const CardStyle& s = cartes::style(_style);
  const Palette& pal = cartes::palette(_palette);
  // Data, style, palette and tweak are copied into the drawing, so it shows the values of this
  // refresh whatever the dialog changes later.
  recto()->setDessin(cartes::reduire([d = _donnees, s, pal, t = _copie, &k](QPainter& p, const QRectF& r) {
    cartes::dessinerRecto(p, r, d, s, pal, t, k);
  }));
  // The verso is drawn without style or palette: it depends on the data and the tweak alone.
  verso()->setDessin(cartes::reduire([d = _donnees, t = _copie, &k](QPainter& p, const QRectF& r) {
    cartes::dessinerVerso(p, r, d, t, k);
  }));
}

namespace cartes {
QCoro::Task<bool> openPresetTweakEditor(QPointer<QWidget> ecran, EtatCarte* etat, DonneesCarte donnees,
                                        PreferencesStore* prefs) {
  if (!ecran || !etat || !prefs) co_return false;
  QPointer<EditeurReglages> d = new EditeurReglages(ecran, *etat, std::move(donnees));
  const PresetTweak copie = d->copie();
  QPointer<CadreEditeurCarte> cadre = d.data();
  // The copy is read before the dialog goes: it is deleted once closed.
  PresetTweak finale = copie;
  // Filled on acceptance, into a variable of this coroutine's frame that outlasts the dialog.
  QObject::connect(d, &QDialog::accepted, d, [&finale, d] { finale = d->copie(); });
  const bool oui = co_await CadreEditeurCarte::attendre(cadre);
  // Nothing is stored on a cancel, nor when the screen was destroyed during the wait.
  if (!oui || !ecran) co_return false;
  // Changes the list in memory; the next line writes it to the preferences.
  etat->setTweak(etat->model, finale);
  etat->savePresetTweaks(*prefs);
  co_return true;
}
}  // namespace cartes
