#pragma once

// A stereo delay line: two rings of fixed size (enough for the highest rate factor) with one length and one
// write index shared by both channels. Audio thread only; never allocates.
template <int Capacity> class CDelayLine
{
  public:
    // Takes effect at the next write; the index is brought back into range by the caller's reset.
    void setLength(int samples) { length = samples < 1 ? 1 : (samples > Capacity ? Capacity : samples); }
    int getLength() const { return length; }

    void clear()
    {
        for (int c = 0; c < 2; ++c)
            for (double& v : ring[c])
                v = 0.0;
        index = 0;
    }

    // Writes the frame and returns in place the frame written length samples earlier.
    void process(double& left, double& right)
    {
        const double outL = ring[0][index];
        const double outR = ring[1][index];
        ring[0][index] = left;
        ring[1][index] = right;
        advance();
        left = outL;
        right = outR;
    }

    // Mono uses the left ring only.
    double process(double x)
    {
        const double out = ring[0][index];
        ring[0][index] = x;
        advance();
        return out;
    }

    // process on each frame of a run in turn, in place: at most two stretches of the ring, each exchanged
    // with the samples in one pass that runs in vector lanes.
    void processRun(double* left, double* right, int n) { exchangeRun(ring[0], left, n, ring[1], right); }
    void processRun(double* samples, int n) { exchangeRun(ring[0], samples, n, nullptr, nullptr); }

    // The two halves of processRun, for a run no longer than the line (n <= length): peekRun copies out the
    // frames that the next n writes will replace, which are the run's output; writeRun then writes the run
    // and moves on. Between the two the caller may use the output before the run's input exists.
    void peekRun(double* left, double* right, int n) const
    {
        const int start = index >= length ? 0 : index;
        const int head = n < length - start ? n : length - start;
        copy(ring[0] + start, left, head);
        copy(ring[0], left + head, n - head);
        if (right)
        {
            copy(ring[1] + start, right, head);
            copy(ring[1], right + head, n - head);
        }
    }
    void peekRun(double* samples, int n) const { peekRun(samples, nullptr, n); }
    void writeRun(const double* left, const double* right, int n)
    {
        if (index >= length)
            index = 0;
        const int head = n < length - index ? n : length - index;
        copy(left, ring[0] + index, head);
        copy(left + head, ring[0], n - head);
        if (right)
        {
            copy(right, ring[1] + index, head);
            copy(right + head, ring[1], n - head);
        }
        index += n;
        if (index >= length)
            index -= length;
    }
    void writeRun(const double* samples, int n) { writeRun(samples, nullptr, n); }

  private:
    static void copy(const double* from, double* to, int n)
    {
        for (int j = 0; j < n; ++j)
            to[j] = from[j];
    }

    void exchangeRun(double* ringL, double* left, int n, double* ringR, double* right)
    {
        if (index >= length)
            index = 0;
        for (int done = 0; done < n;)
        {
            const int count = n - done < length - index ? n - done : length - index;
            for (int j = 0; j < count; ++j)
            {
                const double out = ringL[index + j];
                ringL[index + j] = left[done + j];
                left[done + j] = out;
            }
            if (ringR)
                for (int j = 0; j < count; ++j)
                {
                    const double out = ringR[index + j];
                    ringR[index + j] = right[done + j];
                    right[done + j] = out;
                }
            index += count;
            if (index >= length)
                index = 0;
            done += count;
        }
    }

    void advance()
    {
        if (++index >= length)
            index = 0;
    }

    double ring[2][Capacity] = {};
    int length = 1;
    int index = 0;
};
