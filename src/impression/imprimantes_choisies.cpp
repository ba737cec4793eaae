/*
 * Keeps one printer name per usage in process-wide strings and mirrors them in PreferencesStore. A
 * new choice goes to memory, then to listeners through SignauxImpression, then to the store, so a
 * failing store still leaves it in force for this process. charger goes the other way, and until
 * it has run the getters know nothing of saved choices. Label gaps are not held in memory but read
 * from and written to the store on each call. Sizes are parsed out of the printer names
 * themselves.
 */
#include "impression/imprimantes_choisies.h"

#include <QDebug>
#include <QRegularExpression>

#include "core/erreur.h"
#include "core/preferences_store.h"
#include "impression/signaux_impression.h"

namespace {
QString choixRecu, choixDocument, choixEtiquette;

const QString kCleRecu = QStringLiteral("imprimante_recu");
const QString kCleDocument = QStringLiteral("imprimante_document");
const QString kCleEtiquette = QStringLiteral("imprimante_etiquette");

// The name goes into the key unchanged, so the gap follows the exact printer name: "E-40x30mm" is
// kept under "etiquette_ecart_E-40x30mm".
QString cleEcart(const QString& nom) { return QStringLiteral("etiquette_ecart_") + nom; }

void stockerChoix(const QString& cle, const QString& nom) {
  try {
    // Callers have already changed memory and told listeners, so a failure here is logged and not
    // passed on.
    PreferencesStore::instance().setString(cle, nom);
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Choix d'imprimante non enregistré : ") +
                                texteErreurCourante(std::current_exception());
  }
}

// Reads one choice; a failed read leaves `cible` as it was.
void lireChoix(const QString& cle, QString& cible) {
  try {
    // An absent key gives an empty name, so loading can also clear a choice held in memory.
    cible = PreferencesStore::instance().getString(cle).value_or(QString());
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Choix d'imprimante non relu : ") +
                                texteErreurCourante(std::current_exception());
  }
}
}  // namespace

QString ImprimantesChoisies::recu() { return choixRecu; }
QString ImprimantesChoisies::document() { return choixDocument; }
QString ImprimantesChoisies::etiquette() { return choixEtiquette; }

QCoro::Task<> ImprimantesChoisies::charger() {
  lireChoix(kCleRecu, choixRecu);
  // Sent even after a failed read, with the name still held, so listeners get a value for each
  // usage on every load.
  Q_EMIT SignauxImpression::instance().recuChange(choixRecu);
  lireChoix(kCleEtiquette, choixEtiquette);
  Q_EMIT SignauxImpression::instance().etiquetteChange(choixEtiquette);
  lireChoix(kCleDocument, choixDocument);
  Q_EMIT SignauxImpression::instance().documentChange(choixDocument);
  co_return;
}

void ImprimantesChoisies::choisirRecu(const QString& nom) {
  choixRecu = nom;
  Q_EMIT SignauxImpression::instance().recuChange(nom);
  stockerChoix(kCleRecu, nom);
}

void ImprimantesChoisies::choisirDocument(const QString& nom) {
  choixDocument = nom;
  Q_EMIT SignauxImpression::instance().documentChange(nom);
  stockerChoix(kCleDocument, nom);
}

void ImprimantesChoisies::choisirEtiquette(const QString& nom) {
  choixEtiquette = nom;
  Q_EMIT SignauxImpression::instance().etiquetteChange(nom);
  stockerChoix(kCleEtiquette, nom);
}

QStringList ImprimantesChoisies::oublier(const QString& nom) {
  // An unset usage holds an empty name, so without this test an empty `nom` would match it and be
  // reported as freed.
  if (nom.isEmpty()) return {};
  QStringList liberes;
  // One printer may hold several usages, hence independent tests. Clearing through choisirRecu
  // also tells listeners and updates the store.
  if (choixRecu == nom) {
    choisirRecu(QString());
    liberes << QStringLiteral("reçus");
  }
  if (choixEtiquette == nom) {
    choisirEtiquette(QString());
    liberes << QStringLiteral("étiquettes");
  }
  if (choixDocument == nom) {
    choisirDocument(QString());
    liberes << QStringLiteral("documents");
  }
  try {
    PreferencesStore::instance().remove(cleEcart(nom));
  } catch (...) {
    // Best effort: a gap left for a forgotten printer is never read.
  }
  return liberes;
}

int ImprimantesChoisies::ecartDe(const QString& nom) {
  try {
    // No stored gap and a failed read both give 0, so a caller cannot tell them apart.
    return int(PreferencesStore::instance().getInt(cleEcart(nom)).value_or(0));
  } catch (...) {
    return 0;
  }
}

void ImprimantesChoisies::reglerEcart(const QString& nom, int mm) {
  try {
    PreferencesStore::instance().setInt(cleEcart(nom), mm);
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Écart de l'imprimante non enregistré : ") +
                                texteErreurCourante(std::current_exception());
  }
}

std::optional<std::pair<double, double>> ImprimantesChoisies::formatDe(const QString& nom) {
  // Not anchored, so the size is found inside a longer name: "BrivexPrinter E-40x30mm" gives 40
  // and 30.
  static const QRegularExpression motif(QStringLiteral("E-([0-9]+)x([0-9]+)mm"));
  const auto m = motif.match(nom);
  if (!m.hasMatch()) return std::nullopt;
  return std::make_pair(m.captured(1).toDouble(), m.captured(2).toDouble());
}

std::optional<int> ImprimantesChoisies::rouleauDe(const QString& nom) {
  static const QRegularExpression motif(QStringLiteral("R-([0-9]+)mm"));
  const auto m = motif.match(nom);
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const int mm = m.captured(1).toInt(&ok);
  // The pattern accepts any number of digits; a width too large for an int ends here as no roll.
  if (!ok) return std::nullopt;
  return mm;
}
