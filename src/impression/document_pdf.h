#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "impression/format_pdf.h"

class QPainter;
class QPaintDevice;
class QRectF;

// Drawn over every page, margins ignored: a page foreground such as the receipt stamp.
using CalquePdf = std::function<void(QPainter&, const QRectF& page)>;

// A piece of a block that a page break never cuts; drawn at (x, y) in a column of `largeur`.
struct TranchePdf {
  double hauteur = 0;
  std::function<void(QPainter&, double x, double y, double largeur)> dessiner;
  bool lieeALaSuivante = false;  // kept on the page of the next slice (a table header)
  bool nouvellePage = false;     // starts a new page unless the page is still empty
};

struct DecoupePdf {
  std::vector<TranchePdf> tranches;
  // Drawn again at the top of every further page the block runs onto (a table header).
  std::optional<TranchePdf> enteteRepete;
  // Called after the block's last slice on each page: what its slices share there (a table's rules)
  // is drawn once rather than slice by slice.
  std::function<void(QPainter&)> finirPage;
};

// A block of the flow. It measures itself at a width and cuts itself into slices.
class BlocPdf {
 public:
  virtual ~BlocPdf() = default;
  virtual DecoupePdf decouper(double largeur) const = 0;
};

// A PDF document laid out as a flow of blocks that breaks across pages; 1 unit = 1 point.
class DocumentPdf {
 public:
  explicit DocumentPdf(FormatPdf format);
  ~DocumentPdf();
  DocumentPdf(const DocumentPdf&) = delete;
  DocumentPdf& operator=(const DocumentPdf&) = delete;

  template <class B, class... A>
  B& ajouter(A&&... args) {
    auto bloc = std::make_unique<B>(std::forward<A>(args)...);
    B& r = *bloc;
    ajouterBloc(std::move(bloc));
    return r;
  }
  void ajouterBloc(std::unique_ptr<BlocPdf> bloc);
  // A block drawn at the top of every page, inside the margins.
  void setEntete(std::unique_ptr<BlocPdf> bloc);
  // "Page n / N" at the foot of every page; `modele` takes n and N as %1 and %2.
  void setPagination(bool oui, const QString& modele = QStringLiteral("Page %1 / %2")) {
    _pagination = oui;
    _modelePagination = modele;
  }
  // The page numbers' grey, as 0xRRGGBB.
  void setCouleurPagination(unsigned int rgb) { _couleurPagination = rgb; }
  void setPremierPlan(CalquePdf calque) { _premierPlan = std::move(calque); }
  void setTitre(const QString& titre) { _titre = titre; }

  // Lays the flow out and writes the PDF. Throws ErreurMeruva when the PDF cannot be written.
  QByteArray produire();
  int nombrePages() const { return _nombrePages; }
  // The page size actually written (Qt keeps whole points).
  QSizeF taillePage() const { return _taillePage; }
  const FormatPdf& format() const { return _format; }

 private:
  FormatPdf _format;
  std::vector<std::unique_ptr<BlocPdf>> _blocs;
  std::unique_ptr<BlocPdf> _entete;
  CalquePdf _premierPlan;
  QString _titre;
  bool _pagination = false;
  QString _modelePagination;
  unsigned int _couleurPagination = 0x555555;
  int _nombrePages = 0;
  QSizeF _taillePage;
};

// The device every block measures its text on: 72 dpi, so that 1 pixel = 1 point.
QPaintDevice* appareilMesurePdf();
