#pragma once

#include <memory>
#include <vector>

#include "impression/document_pdf.h"

// Blocks one under the other as one slice: a column of a header or signature row.
class PilePdfCoopec : public BlocPdf {
 public:
  template <class B, class... A>
  void ajouter(A&&... args) {
    _blocs.push_back(std::make_unique<B>(std::forward<A>(args)...));
  }
  // A null block (no logo) adds nothing.
  void ajouterBloc(std::unique_ptr<BlocPdf> bloc) {
    if (bloc) _blocs.push_back(std::move(bloc));
  }
  DecoupePdf decouper(double largeur) const override;

 private:
  std::vector<std::unique_ptr<BlocPdf>> _blocs;
};
