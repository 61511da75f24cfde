/*
 * Turns the machine into state file bytes and bytes into a StateImage. Both directions run the
 * same templates, so the order of the Field calls is the file format, and moving one makes
 * existing files unreadable. Decoding fills only the image; the machine changes in
 * ApplyStateImage, once the caller has checked the image and loaded its steps.
 */
#include "core/state_codec.h"

#include <algorithm>

#include "base/byte_stream.h"
#include "core/program_memory.h"

namespace quillix {
namespace {

// One field list per record serves both directions: Io is a ByteWriter with
// const records or a ByteReader with mutable ones.
template <class Io, class V>
void TransferValue(Io& io, V& v) {
  io.Field(v.re);
  io.Field(v.im);
  io.Field(v.tag);
  io.Field(v.reserved);
}

template <class Io, class B>
void TransferModeBlock(Io& io, B& b) {
  // Reserved words are transferred too, which keeps later fields at their offsets. ReservedDouble
  // fills words 36 and 37, giving 44 words or 176 bytes.
  io.Field(b.PrefixState);
  io.Field(b.SeparatorSwap);
  io.Field(b.LayoutIndex);
  io.Field(b.EntryState);
  io.Field(b.DisplayMode);
  io.Field(b.AngleMode);
  io.Field(b.UserMode);
  io.Field(b.Reserved7);
  io.Field(b.ResultMatrix);
  io.Field(b.DisplayDigits);
  io.Field(b.CurrentLine);
  io.Field(b.StepCount);
  io.Field(b.Reserved12);
  for (auto& line : b.ReturnStackLines) io.Field(line);
  io.Field(b.ReturnStackDepth);
  io.Field(b.EvaluationState);
  io.Field(b.SkinVariant);
  io.Field(b.BrightnessOffset);
  io.Field(b.Reserved24);
  for (auto& flag : b.Flags) io.Field(flag);
  io.Field(b.StackWindowShown);
  io.Field(b.ReservedDouble);
  for (auto& colour : b.DisplayColours) io.Field(colour);
  io.Field(b.Reserved43);
}

template <class Io, class M>
void TransferMatrixBlock(Io& io, M& block) {
  // The whole arrays are transferred whatever rows and cols say, so a block has the same size even
  // when its matrix is empty.
  for (auto& element : block.elements) io.Field(element);
  for (auto& pivot : block.pivots) io.Field(pivot);
  io.Field(block.parity);
  io.Field(block.rows);
  io.Field(block.cols);
  io.Field(block.decomposed);
  io.Field(block.spare);
}

}  // namespace

std::vector<std::uint8_t> EncodeState(const MachineState& m) {
  ByteWriter out;
  TransferModeBlock(out, m.Mode);
  for (const Value* level : {&m.T, &m.Z, &m.Y, &m.X, &m.LastX}) TransferValue(out, *level);
  for (const Value& r : m.Registers) TransferValue(out, r);
  for (const MatrixBlock& block : m.Matrices) TransferMatrixBlock(out, block);
  // The steps come last because their number varies: 10 steps make a file of 4744 + 4 * 10 = 4784
  // bytes.
  SaveSteps(m.Program, out);
  return out.Bytes();
}

bool DecodeFixedPart(ByteReader& in, StateImage& image) {
  TransferModeBlock(in, image.Mode);
  for (Value& level : image.Stack) TransferValue(in, level);
  for (Value& r : image.Registers) TransferValue(in, r);
  for (MatrixBlock& block : image.Matrices) TransferMatrixBlock(in, block);
  // One check after all the reads; on false the image may be partly filled and must not be
  // applied.
  return !in.Failed();
}

void ApplyStateImage(MachineState& m, StateImage& image) {
  // StepCount arrives here and the steps separately below, so the two must already agree in the
  // image.
  m.Mode = image.Mode;
  Value* levels[kStackLevels] = {&m.T, &m.Z, &m.Y, &m.X, &m.LastX};
  for (int i = 0; i < kStackLevels; ++i) *levels[i] = image.Stack[i];
  std::copy(std::begin(image.Registers), std::end(image.Registers), std::begin(m.Registers));
  std::copy(std::begin(image.Matrices), std::end(image.Matrices), std::begin(m.Matrices));
  // assign keeps the room program memory took once for all 999 steps.
  m.Program.steps.assign(image.Program.steps.begin(), image.Program.steps.end());
  // Without this a run could go on using decoded steps and search lines of the previous program.
  StepsChanged(m.Program);
}

}  // namespace quillix
