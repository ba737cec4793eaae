/*
 * Chooses the route of a print from its usage and the printer selected for it. With no printer
 * selected, a roll receipt goes to the viewer and everything else to the print dialog. With one,
 * the PDF is built for that printer's format and sent directly, labels first trying the raw
 * ESC/POS route; if direct sending fails, the dialog opens with the same bytes. The choices must
 * be loaded before the printer is looked up, which layoutPdf does first.
 */
#include "impression/impression_routee.h"

#include <QUrl>
#include <exception>

#include "impression/cachet_recu.h"
#include "impression/etiquette_windows.h"
#include "impression/imprimantes_choisies.h"
#include "impression/imprimantes_reseau.h"
#include "impression/police_recu.h"

namespace {
// A page a roll printer takes: narrower than any sheet.
bool formatDeRouleau(const FormatPdf& f) { return f.largeur < FormatPdf::a5().largeur; }
}  // namespace

QString FormatPage::nom() const {
  switch (valeur) {
    case a5:
      return QStringLiteral("A5");
    case a3:
      return QStringLiteral("A3");
    case a4:
      break;
  }
  return QStringLiteral("A4");
}

double FormatPage::largeurMm() const { return valeur == a5 ? 148 : valeur == a3 ? 297 : 210; }
double FormatPage::hauteurMm() const { return valeur == a5 ? 210 : valeur == a3 ? 420 : 297; }

FormatPdf FormatPage::pdf() const {
  switch (valeur) {
    case a5:
      return FormatPdf::a5();
    case a3:
      return FormatPdf::a3();
    case a4:
      break;
  }
  return FormatPdf::a4();
}

// Matches on the printer's name, A5 first. A5 needs the whole text D-A5, while A3 may appear
// anywhere; any other name, even one with a bare A5, gives A4.
FormatPage FormatPage::de(const QString& imprimante) {
  if (imprimante.contains(QStringLiteral("D-A5"))) return {a5};
  if (imprimante.contains(QStringLiteral("A3"))) return {a3};
  return {a4};
}

// An empty name means that no printer is selected; layoutPdf branches on it.
QString ImpressionRoutee::imprimantePour(UsageImpression usage) {
  switch (usage) {
    case UsageImpression::document:
      return ImprimantesChoisies::document();
    case UsageImpression::etiquette:
      return ImprimantesChoisies::etiquette();
    case UsageImpression::recu:
      break;
  }
  return ImprimantesChoisies::recu();
}

// For a document the printer's sheet replaces the format asked for. A label takes the size known
// for its printer, or else keeps the caller's format, as a receipt does.
FormatPdf ImpressionRoutee::formatDirect(UsageImpression usage, const QString& imprimante,
                                         const FormatPdf& format) {
  switch (usage) {
    case UsageImpression::document:
      return FormatPage::de(imprimante).pdf();
    case UsageImpression::etiquette:
      if (const auto taille = ImprimantesChoisies::formatDe(imprimante))
        return FormatPdf::etiquette(taille->first, taille->second);
      return format;
    case UsageImpression::recu:
      break;
  }
  return format;
}

QCoro::Task<bool> ImpressionRoutee::envoyerDirect(QString imprimante, QByteArray pdf, FormatPdf format,
                                                  QString nom) {
  if (imprimante.isEmpty()) co_return false;
  if (!imprimante.startsWith(QStringLiteral("ipp://"))) {
    try {
      co_return co_await ServiceImpression::instance().imprimerSilencieux(imprimante, pdf, nom, format);
    } catch (const std::exception&) {
      co_return false;
    }
  }
  const QUrl url(imprimante, QUrl::StrictMode);
  // Strict parsing rejects a malformed address; one without a host has nowhere to connect.
  if (!url.isValid() || url.host().isEmpty()) co_return false;
  ImprimanteReseau r;
  r.hote = url.host();
  r.parIpp = true;
  // The path is stored without its leading slash: /ipp/print becomes ipp/print.
  r.chemin = url.path().startsWith(QLatin1Char('/')) ? url.path().mid(1) : url.path();
  r.formats = {QStringLiteral("application/pdf")};
  const auto erreur = co_await ImprimantesReseau::imprimerPdf(r, pdf, nom);
  // imprimerPdf gives back an error, so an empty result means success.
  co_return !erreur.has_value();
}

QCoro::Task<bool> ImpressionRoutee::layoutPdf(ConstructeurPdf constructeur, UsageImpression usage,
                                              OptionsImpression options) {
  // The ticket is put on hold before anything can fail, and taken off at the end of this function.
  if (options.proteger) {
    const auto& t = *options.proteger;
    co_await poserTicketEnAttente(t.idm, t.numero, t.client, t.date);
  }
  // These loads come before imprimantePour reads the selection and before constructeur builds the
  // PDF.
  co_await ImprimantesChoisies::charger();
  co_await PoliceRecu::charger();
  co_await CachetRecu::charger();

  const QString imprimante = imprimantePour(usage);
  bool resultat = false;
  if (imprimante.isEmpty() && usage == UsageImpression::recu && formatDeRouleau(options.format)) {
    // No receipt printer: the roll receipt is a document of its own length, shown in the viewer
    // rather than stretched over the sheets of an office printer.
    FormatPdf f = options.format;
    // Height 0 asks for a page as tall as its content.
    f.hauteur = 0;
    const QByteArray octets = co_await constructeur(f);
    resultat = co_await ServiceImpression::instance().montrer(octets, options.nom);
  } else if (imprimante.isEmpty()) {
    resultat = co_await ServiceImpression::instance().dialogue(constructeur, options.nom, options.format);
  } else {
    // The format is settled before the PDF is built, so the pages are laid out for the paper that
    // is really in use.
    const FormatPdf f = formatDirect(usage, imprimante, options.format);
    const QByteArray octets = co_await constructeur(f);
    bool imprime = false;
    std::exception_ptr erreur;
    if (usage == UsageImpression::etiquette) {
      // Only a printer whose name carries a label size takes the raw route; the others go straight
      // to envoyerDirect.
      if (const auto points = EtiquetteWindows::pointsDe(imprimante)) {
        try {
          const int ecart = ImprimantesChoisies::ecartDe(imprimante);
          // The gap is turned from millimetres into dots: 3 becomes 24. In points, first is the
          // height and second the width.
          imprime = co_await EtiquetteWindows::imprimer(ecart * 8, points->first, imprimante, points->second,
                                                        octets);
        } catch (...) {
          // Kept instead of thrown, so the next route still gets its turn.
          erreur = std::current_exception();
        }
      }
    }
    // Runs for documents and receipts, and for labels as a second try when the raw route was
    // skipped, refused or threw.
    if (!imprime) {
      try {
        imprime = co_await envoyerDirect(imprimante, octets, f, options.nom);
      } catch (...) {
        // The first error is the one kept, since it tells why the preferred route failed.
        if (!erreur) erreur = std::current_exception();
      }
    }
    if (imprime) {
      resultat = true;
    } else {
      // The dialog reuses the bytes already built, whatever format it asks for.
      // A copy each time: the task's return moves from what it is given, and the dialog may ask twice.
      ConstructeurPdf memes = [octets](FormatPdf) -> QCoro::Task<QByteArray> {
        QByteArray copie = octets;
        co_return copie;
      };
      try {
        resultat = co_await ServiceImpression::instance().dialogue(memes, options.nom, f);
      } catch (...) {
        // If the dialog fails too, the earlier direct error is reported in place of the dialog's.
        // If the dialog works, that error is dropped.
        if (erreur) std::rethrow_exception(erreur);
        throw;
      }
    }
  }
  // Reached whether resultat is true or false, but not when an exception leaves the function: the
  // ticket then stays on hold.
  if (options.proteger) co_await retirerTicketEnAttente(options.proteger->idm);
  co_return resultat;
}
